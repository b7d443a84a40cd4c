#!/usr/bin/python3
"""A stand-in for firewalld on a private bus: answers the read-only queries
the scanner makes, from a JSON file read anew at every call, so that a test
can change the firewall while the scanner runs. Usage: firewalld_standin.py
STATE.json (the bus from DBUS_SESSION_BUS_ADDRESS). Prints "ready" once it
owns its name.

STATE.json: {"zones": {"public": {"interfaces": ["dummy0"], "target": "default",
             "services": ["ssh"], "ports": [["38733", "udp"]]}}, "default": "public",
             "services": ["ssh", "halcyonix-scanner"], "delay": 0}
"services" are the services firewalld knows (the scanner's by default);
"delay" the seconds each answer takes.
"""

import json
import sys
import time

from gi.repository import Gio, GLib

NAME = 'org.fedoraproject.FirewallD1'
PATH = '/org/fedoraproject/FirewallD1'
INTERFACE_XML = '''
<node>
  <interface name="org.fedoraproject.FirewallD1">
    <method name="getDefaultZone"><arg type="s" direction="out"/></method>
    <method name="listServices"><arg type="as" direction="out"/></method>
  </interface>
  <interface name="org.fedoraproject.FirewallD1.zone">
    <method name="getZoneOfInterface">
      <arg type="s" direction="in"/><arg type="s" direction="out"/>
    </method>
    <method name="getZoneSettings2">
      <arg type="s" direction="in"/><arg type="a{sv}" direction="out"/>
    </method>
  </interface>
</node>'''


def state():
    with open(sys.argv[1]) as f:
        return json.load(f)


def answer(connection, sender, path, interface, method, parameters, invocation):
    now = state()
    time.sleep(now.get('delay', 0))
    zones = now['zones']
    if method == 'getDefaultZone':
        invocation.return_value(GLib.Variant('(s)', (now['default'],)))
    elif method == 'listServices':
        invocation.return_value(GLib.Variant('(as)', (now.get('services', ['ssh', 'halcyonix-scanner']),)))
    elif method == 'getZoneOfInterface':
        wanted = parameters.unpack()[0]
        bound = [name for name, zone in zones.items() if wanted in zone.get('interfaces', [])]
        invocation.return_value(GLib.Variant('(s)', (bound[0] if bound else '',)))
    elif method == 'getZoneSettings2':
        zone = zones.get(parameters.unpack()[0])
        if zone is None:
            invocation.return_dbus_error('org.fedoraproject.FirewallD1.Exception', 'INVALID_ZONE')
            return
        settings = {'target': GLib.Variant('s', zone.get('target', 'default')),
                    'services': GLib.Variant('as', zone.get('services', [])),
                    'ports': GLib.Variant('a(ss)', [tuple(p) for p in zone.get('ports', [])])}
        invocation.return_value(GLib.Variant('(a{sv})', (settings,)))


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    for interface in Gio.DBusNodeInfo.new_for_xml(INTERFACE_XML).interfaces:
        bus.register_object(PATH, interface, answer, None, None)
    loop = GLib.MainLoop()

    def owned(*_):
        print('ready', flush=True)

    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, owned, lambda *_: loop.quit())
    loop.run()


if __name__ == '__main__':
    main()
