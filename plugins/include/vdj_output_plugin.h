/* The C interface between VeltranoDJ and an output plug-in (.so in the program's Plugin/ folder). */
#ifndef VDJ_OUTPUT_PLUGIN_H
#define VDJ_OUTPUT_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VDJ_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define VDJ_PLUGIN_EXPORT
#endif

/* What the host accepts: every plug-in of a set must report both exactly. */
#define VDJ_PLUGIN_GROUP "Output"
#define VDJ_PLUGIN_VERSION_ID "4.x.x"

/* The 16-byte variant record that host callback 4 takes by value (kept opaque). */
typedef struct VdjVariant {
  uint8_t bytes[16];
} VdjVariant;

/* Host callbacks handed to DLL_Activate, in argument order. */
typedef void (*VdjHostCallback1)(int32_t, int32_t, int32_t, int32_t, int32_t); /* does nothing */
typedef void (*VdjHostCallback2)(int32_t, int32_t);                            /* does nothing */
typedef int32_t (*VdjHostCallback3)(int32_t);                                  /* returns 255 */
typedef void (*VdjHostCallback4)(int32_t, VdjVariant, VdjVariant);             /* does nothing */

/* Entry types, as the host looks them up with dlsym. Texts are owned by the plug-in and must stay valid. */
typedef void (*DLL_Activate_fn)(VdjHostCallback1, VdjHostCallback2, VdjHostCallback3, VdjHostCallback4);
typedef void (*DLL_Senddata_fn)(int32_t channel, int32_t value, int32_t zero1, int32_t zero2, const char* empty);
typedef void (*DLL_Unused_fn)(void);
typedef const char* (*DLL_Text_fn)(void);
typedef void (*DLL_Configure_fn)(void);
typedef void (*DLL_Deactivate_fn)(void);
typedef void (*DLL_FrameDone_fn)(void);
typedef void (*DLL_FrameNow_fn)(void);

/* Called once after loading, on the user-interface thread; a plug-in starts its sender here. */
VDJ_PLUGIN_EXPORT void DLL_Activate(VdjHostCallback1 cb1, VdjHostCallback2 cb2, VdjHostCallback3 cb3,
                                    VdjHostCallback4 cb4);

/* channel 1..512, value 0..255, then 0, 0 and an empty text. Called on the user-interface thread up to
 * about a thousand times per 1 ms engine tick: it must only store the value and return at once; a sender
 * thread of the plug-in transmits whole frames. */
VDJ_PLUGIN_EXPORT void DLL_Senddata(int32_t channel, int32_t value, int32_t zero1, int32_t zero2,
                                    const char* empty);

/* Must exist; the host never calls them and fixes no arguments. */
VDJ_PLUGIN_EXPORT void DLL_SenddataRec(void);
VDJ_PLUGIN_EXPORT void DLL_IsSending(void);
VDJ_PLUGIN_EXPORT void DLL_SendMessage(void);

/* Read once while loading. */
VDJ_PLUGIN_EXPORT const char* DLL_IdGroup(void);      /* "Output" */
VDJ_PLUGIN_EXPORT const char* DLL_GetVersion(void);   /* shown in the plug-in grid */
VDJ_PLUGIN_EXPORT const char* DLL_GetVersionID(void); /* "4.x.x" */
VDJ_PLUGIN_EXPORT const char* DLL_GetName(void);      /* at most 255 characters are kept */
VDJ_PLUGIN_EXPORT const char* DLL_GetCaption(void);   /* shown in the plug-in grid */

/* Optional: shows the plug-in's set-up dialog, modal, on the user-interface thread. */
VDJ_PLUGIN_EXPORT void DLL_Configure(void);

/* Optional: sends what is buffered, stops the sender and releases the device or socket. The host calls it
 * once at shutdown, and for an activated plug-in whose set it rejects; DLL_Activate may start it again. */
VDJ_PLUGIN_EXPORT void DLL_Deactivate(void);

/* Optional: the engine has emitted every channel of one tick. A plug-in that has it transmits only
 * universes completed this way, so a receiver never sees half of one tick and half of the next; a
 * plug-in without it must take every DLL_Senddata as it comes. Called on the user-interface thread
 * once per tick, after that tick's DLL_Senddata calls; it must return at once. */
VDJ_PLUGIN_EXPORT void DLL_FrameDone(void);

/* Optional: the frame that the next DLL_FrameDone completes carries a step of the show (a visual event on
 * the beat). The plug-in sends it as soon as its protocol allows instead of at its next frame period;
 * frames that only fade keep the plug-in's rate. Called on the user-interface thread just before that
 * DLL_FrameDone; it must return at once. */
VDJ_PLUGIN_EXPORT void DLL_FrameNow(void);

#ifdef __cplusplus
}
#endif

#endif /* VDJ_OUTPUT_PLUGIN_H */
