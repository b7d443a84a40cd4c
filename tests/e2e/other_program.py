#!/usr/bin/python3
"""Another program on the desktop: a small window with a text entry. Prints
"shown" once it is on screen and "activate:<text>" for each Return typed
into it."""

import gi

gi.require_version('Gtk', '3.0')
from gi.repository import Gtk  # noqa: E402

window = Gtk.Window(title='Other program')
window.set_default_size(300, 80)
entry = Gtk.Entry()
entry.connect('activate', lambda e: print('activate:' + e.get_text(), flush=True))
window.add(entry)
window.connect('destroy', Gtk.main_quit)
window.connect('map-event', lambda *_: print('shown', flush=True))
window.show_all()
Gtk.main()
