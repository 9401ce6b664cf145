// On Windows the loaded plug-in's import address table is patched: its
// entries for OpenGL (OPENGL32.dll) and the drawing library (tarvik.dll)
// are pointed at the hooks, which keep the original addresses to forward to.
// Only the plug-in's own calls go through its table, so what the drawing
// library does itself is never seen.

#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "trace/boundary_trace.h"
#include "trace/traced_calls.h"

namespace {

struct Hook {
    const char* name;
    void* hook;
    void** real;
};

template <typename Function>
Hook hook(const char* name, Function hookFunction, Function& real) {
    return {name, reinterpret_cast<void*>(hookFunction), reinterpret_cast<void**>(&real)};
}

bool sameName(const char* a, const char* b) {
    return _stricmp(a, b) == 0;
}

// The hook for an imported name, or std::runtime_error: a call the trace
// cannot see would make it silently incomplete.
const Hook& hookFor(const char* name, const char* libraryName) {
    RealCalls& r = realCalls;
    static const Hook hooks[] = {
#define TRACED_HOOK(name, parameters, arguments) hook(#name, &traced::name, r.name),
        TRACED_OPENGL_FUNCTIONS(TRACED_HOOK) TRACED_DRAWING_LIBRARY_FUNCTIONS(TRACED_HOOK)
#undef TRACED_HOOK
    };
    const Hook* found = nullptr;
    for (const Hook& h : hooks) {
        if (std::strcmp(h.name, name) == 0) {
            found = &h;
        }
    }
    if (found == nullptr) {
        throw std::runtime_error(std::string("the plug-in imports ") + name + " from " +
                                 libraryName + ", which the trace has no hook for");
    }
    return *found;
}

// Keeps the slot's address as the real function and points the slot at the hook.
void patchSlot(IMAGE_THUNK_DATA& slot, const Hook& hook, const char* name) {
    *hook.real = reinterpret_cast<void*>(slot.u1.Function);
    DWORD protection = 0;
    if (!VirtualProtect(&slot.u1.Function, sizeof slot.u1.Function, PAGE_READWRITE, &protection)) {
        throw std::runtime_error("cannot patch the plug-in's import of " + std::string(name));
    }
    slot.u1.Function = reinterpret_cast<ULONG_PTR>(hook.hook);
    VirtualProtect(&slot.u1.Function, sizeof slot.u1.Function, protection, &protection);
}

// Every function the plug-in imports from one library, hooked.
void hookLibrary(BYTE* base, const IMAGE_IMPORT_DESCRIPTOR& library, const char* libraryName) {
    const DWORD namesAt =
        library.OriginalFirstThunk != 0 ? library.OriginalFirstThunk : library.FirstThunk;
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + namesAt);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library.FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
            throw std::runtime_error(std::string("the plug-in imports from ") + libraryName +
                                     " by ordinal, which the trace cannot follow");
        }
        const auto* byName =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        const char* name = reinterpret_cast<const char*>(byName->Name);
        patchSlot(*slots, hookFor(name, libraryName), name);
    }
}

}  // namespace

void installBoundaryHooks(void* moduleHandle) {
    auto* base = static_cast<BYTE*>(moduleHandle);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) {
        return;
    }
    for (auto* library =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        const char* libraryName = reinterpret_cast<const char*>(base + library->Name);
        if (sameName(libraryName, "opengl32.dll") || sameName(libraryName, "tarvik.dll")) {
            hookLibrary(base, *library, libraryName);
        }
    }
}
