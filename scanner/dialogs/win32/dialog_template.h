// A dialog template in memory, in the extended format (DLGTEMPLATEEX and
// DLGITEMTEMPLATEEX), for CreateDialogIndirectParamW: the box's window and
// its controls, made by the dialog manager.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace scanner::dialogs {

class DialogTemplate {
 public:
  // The dialog: `style` (window and DS_ styles; with DS_SETFONT or
  // DS_SHELLFONT the font of the template, "MS Shell Dlg" at 8 points, is
  // named) and its title. Size and place are left to the box, which lays
  // itself out in pixels.
  DialogTemplate(DWORD style, const std::wstring& title);

  // A control of the system class with the ordinal `classOrdinal` (0x0080
  // button, 0x0082 static) or the registered class `className`.
  void addControl(WORD classOrdinal, DWORD style, int id, const std::wstring& text);
  void addControl(const std::wstring& className, DWORD style, int id, const std::wstring& text);

  // The template, DWORD-aligned, valid while this object is unchanged.
  LPCDLGTEMPLATEW get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(words_.data()); }

 private:
  void addItemHeader(DWORD style, int id);
  void addWord(WORD word) { words_.push_back(word); }
  void addDword(DWORD value);
  void addString(const std::wstring& text);
  void alignToDword();

  std::vector<WORD> words_;
  std::size_t countAt_ = 0;  // where the number of controls is kept
};

}  // namespace scanner::dialogs
