// Owned COM resources: an apartment for the calling thread, interface
// pointers, BSTRs and VARIANTs, each released when its owner goes away.
// Windows only.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <string_view>
#include <utility>

namespace scanner {

// The calling thread in a COM apartment of the given model for the owner's
// life. One the thread is already in (of either model) is used as it is and
// left to whoever entered it.
class ComApartment {
 public:
  explicit ComApartment(DWORD model) : result_(::CoInitializeEx(nullptr, model)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (SUCCEEDED(result_)) ::CoUninitialize();  // S_FALSE too: every success is paired
  }

  // Whether COM may be used on this thread now.
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// Owns one reference to a COM interface (or none) and releases it.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }

  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // Where a call that hands out a reference puts it; drops the one held.
  T** out() {
    reset();
    return &pointer_;
  }
  void** outVoid() { return reinterpret_cast<void**>(out()); }
  void reset() {
    if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
  }

 private:
  T* pointer_ = nullptr;
};

// Owns one BSTR (or none, which COM reads as the empty string).
class Bstr {
 public:
  Bstr() = default;
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { ::SysFreeString(text_); }

  BSTR get() const { return text_; }
  // Where a call that hands out a BSTR puts it; frees the one held.
  BSTR* out() {
    ::SysFreeString(std::exchange(text_, nullptr));
    return &text_;
  }
  std::wstring_view view() const { return {text_ == nullptr ? L"" : text_, ::SysStringLen(text_)}; }

 private:
  BSTR text_ = nullptr;
};

// Owns one VARIANT and clears it.
class Variant {
 public:
  Variant() { ::VariantInit(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { ::VariantClear(&value_); }

  const VARIANT& get() const { return value_; }
  // Where a call that hands out a VARIANT puts it; clears the one held.
  VARIANT* out() {
    ::VariantClear(&value_);
    return &value_;
  }

 private:
  VARIANT value_;
};

}  // namespace scanner
