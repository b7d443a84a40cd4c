#include "dialogs/win32/dialog_template.h"

namespace scanner::dialogs {

DialogTemplate::DialogTemplate(DWORD style, const std::wstring& title) {
  addWord(1);       // dlgVer
  addWord(0xFFFF);  // signature: the extended format
  addDword(0);      // helpID
  addDword(0);      // exStyle
  addDword(style);
  countAt_ = words_.size();
  addWord(0);                             // cDlgItems, counted as controls are added
  for (int i = 0; i < 4; ++i) addWord(0);  // x, y, cx, cy
  addWord(0);                             // no menu
  addWord(0);                             // the dialog class
  addString(title);
  if ((style & DS_SETFONT) != 0) {
    addWord(8);    // pointsize
    addWord(400);  // weight: normal
    addWord(0);    // italic (BYTE) and charset (BYTE): DEFAULT_CHARSET is 1
    words_.back() = static_cast<WORD>(DEFAULT_CHARSET << 8);
    addString(L"MS Shell Dlg");
  }
}

void DialogTemplate::addControl(WORD classOrdinal, DWORD style, int id, const std::wstring& text) {
  addItemHeader(style, id);
  addWord(0xFFFF);
  addWord(classOrdinal);
  addString(text);
  addWord(0);  // no creation data
}

void DialogTemplate::addControl(const std::wstring& className, DWORD style, int id,
                                const std::wstring& text) {
  addItemHeader(style, id);
  addString(className);
  addString(text);
  addWord(0);  // no creation data
}

void DialogTemplate::addItemHeader(DWORD style, int id) {
  ++words_[countAt_];
  alignToDword();
  addDword(0);  // helpID
  addDword(0);  // exStyle
  addDword(style | WS_CHILD);
  for (int i = 0; i < 4; ++i) addWord(0);  // x, y, cx, cy: laid out later
  addDword(static_cast<DWORD>(id));
}

void DialogTemplate::addDword(DWORD value) {
  addWord(LOWORD(value));
  addWord(HIWORD(value));
}

void DialogTemplate::addString(const std::wstring& text) {
  for (const wchar_t c : text) addWord(static_cast<WORD>(c));
  addWord(0);
}

void DialogTemplate::alignToDword() {
  if (words_.size() % 2 != 0) addWord(0);
}

}  // namespace scanner::dialogs
