/*
 * Defines the plug-in's one state object, initialised before any dynamic initialisation runs.
 */
#include "plugin/plugin_state.h"

constinit PluginState plugin;
