#include "linked_plugin.h"

extern "C" {
void getExportModelName(char*);
void patchControl(void*, AddControlFn, void*, void*, GetControlValueFn, HostModelFn, HostModelFn,
                  GetTimeFn, void*, HostModelFn);
void assignID(int);
bool init();
void redraw_driver(int, int);
}

PluginEntryPoints linkedPlugin() {
    return {&getExportModelName, &patchControl, &assignID, &init, &redraw_driver};
}

bool loadLinkedPlugin() {
    resetPluginState();
    linkedPlugin().patch();
    return linkedPlugin().init();
}
