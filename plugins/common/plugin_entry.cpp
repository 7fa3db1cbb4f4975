// The exports every output plug-in shares; compiled into each plug-in.
#include "plugin_entry.h"

#include "vdj_output_plugin.h"

#ifndef VDJ_PLUGIN_VERSION
// Used only when the build supplies no version string of its own.
#define VDJ_PLUGIN_VERSION "4.0.0"
#endif

extern "C" {

// The host callbacks are ignored; Start does nothing while the sender thread runs, so a repeated
// activation starts no second thread.
VDJ_PLUGIN_EXPORT void DLL_Activate(VdjHostCallback1, VdjHostCallback2, VdjHostCallback3, VdjHostCallback4) {
  vdjplug::PluginSender().Start();
}

// Only channel and value are used; Store ignores channels outside 1..512 and clamps values to
// 0..255.
VDJ_PLUGIN_EXPORT void DLL_Senddata(int32_t channel, int32_t value, int32_t, int32_t, const char*) {
  vdjplug::PluginSender().Store(channel, value);
}

VDJ_PLUGIN_EXPORT void DLL_FrameDone(void) { vdjplug::PluginSender().FrameDone(); }

VDJ_PLUGIN_EXPORT void DLL_FrameNow(void) { vdjplug::PluginSender().FrameNow(); }

// Hands over the last stored values, sends them as the final frame, closes the transport and joins
// the thread before returning.
VDJ_PLUGIN_EXPORT void DLL_Deactivate(void) { vdjplug::PluginSender().Stop(); }

// These three exports do nothing.
VDJ_PLUGIN_EXPORT void DLL_SenddataRec(void) {}
VDJ_PLUGIN_EXPORT void DLL_IsSending(void) {}
VDJ_PLUGIN_EXPORT void DLL_SendMessage(void) {}

VDJ_PLUGIN_EXPORT const char* DLL_IdGroup(void) { return VDJ_PLUGIN_GROUP; }
VDJ_PLUGIN_EXPORT const char* DLL_GetVersion(void) { return VDJ_PLUGIN_VERSION; }
VDJ_PLUGIN_EXPORT const char* DLL_GetVersionID(void) { return VDJ_PLUGIN_VERSION_ID; }
VDJ_PLUGIN_EXPORT const char* DLL_GetName(void) { return vdjplug::PluginName(); }
VDJ_PLUGIN_EXPORT const char* DLL_GetCaption(void) { return vdjplug::PluginCaption(); }

#ifdef VDJ_PLUGIN_WITH_DIALOG
// Compiled only when the build defines VDJ_PLUGIN_WITH_DIALOG.
VDJ_PLUGIN_EXPORT void DLL_Configure(void) {
  vdjplug::ShowSetupDialog(vdjplug::PluginSender(), vdjplug::PluginCaption());
}
#endif
}
