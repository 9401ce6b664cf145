/*
 * Gathers the plug-in's C entry points, linked straight into the program, into one table, and uses
 * it to reset, patch and initialise the plug-in, in that order.
 */
#include "linked_plugin.h"

extern "C" {
void __cdecl getExportModelName(char*);
void __cdecl patchControl(void*, AddControlFn, void*, void*, GetControlValueFn, HostModelFn,
                          HostModelFn, GetTimeFn, void*, HostModelFn);
void __cdecl assignID(int);
bool __cdecl init();
void __cdecl redraw_driver(int, int);
}

PluginEntryPoints linkedPlugin() {
    return {&getExportModelName, &patchControl, &assignID, &init, &redraw_driver};
}

bool loadLinkedPlugin() {
    resetPluginState();
    patchFakeHost(linkedPlugin());
    return linkedPlugin().init();
}
