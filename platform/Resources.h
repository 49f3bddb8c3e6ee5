#pragma once
// The program's resource table: named bitmaps compiled into the program from
// the pictures of platform/resources/bitmaps/ (drawn by
// scripts/make_resources.py), and the system bitmaps the platform offers.
//
// A resource is asked for by name (compared without regard to ASCII case) or
// by number (MAKEINTRESOURCE). Every picture of the table is a bitmap
// resource: LoadBitmap gives it as a bitmap handle, FindResource with
// RT_BITMAP as a packed device-independent bitmap (header and bits) and with
// RT_RCDATA as a whole bitmap file, the raw data the pictures of the Office
// controls load by name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ComStream.h"
#include "platform/Gdi.h"
#include "platform/WinTypes.h"

struct HRSRC__;
using HRSRC = HRSRC__*;

inline LPCWSTR MAKEINTRESOURCE(int id) { return reinterpret_cast<LPCWSTR>(std::uintptr_t(WORD(id))); }
inline bool IS_INTRESOURCE(LPCWSTR name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }

inline const LPCWSTR RT_BITMAP = MAKEINTRESOURCE(2);
inline const LPCWSTR RT_RCDATA = MAKEINTRESOURCE(10);

// System bitmaps, loaded with a null instance.
constexpr int OBM_CHECKBOXES = 32759;

// The program's own module: the instance its resources are found in.
extern HINSTANCE const HInstance;

// A new bitmap handle (the caller deletes it), or null when the resource does
// not exist. A null instance finds only the system bitmaps (OBM_...).
HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name);
HBITMAP LoadBitmap(HINSTANCE instance, const std::u16string& name);

// Null when the module has no resource of that name and type. The program's
// module is HInstance (a null module means it too).
HRSRC FindResource(HMODULE module, LPCWSTR name, LPCWSTR type);
HRSRC FindResource(HMODULE module, const std::u16string& name, LPCWSTR type);
// The resource's bytes stay valid for the life of the program; LockResource
// gives their address, FreeResource does nothing.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
void* LockResource(HGLOBAL data);
BOOL FreeResource(HGLOBAL data);

namespace platform {
// The names of the program's resources, in table order (for tests).
std::size_t ResourceCount();
std::u16string ResourceName(std::size_t index);
}  // namespace platform
