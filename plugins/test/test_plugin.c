/* A small plug-in for the host tests; built several times with different texts or a missing export. */
#include <string.h>

#include "vdj_output_plugin.h"

#ifndef TP_GROUP
/* The defaults match VDJ_PLUGIN_GROUP and VDJ_PLUGIN_VERSION_ID; a build that defines other texts
   yields a plug-in the host must reject. */
#define TP_GROUP "Output"
#endif
#ifndef TP_VERSION_ID
#define TP_VERSION_ID "4.x.x"
#endif
#ifndef TP_NAME
#define TP_NAME "test plug-in"
#endif

#if defined(TP_CRASH_ON_LOAD) || defined(TP_CRASH_ON_SEND)
#include <signal.h>
#endif
#ifdef TP_CRASH_ON_LOAD
/* A plug-in that takes its host down while it is being loaded. */
__attribute__((constructor)) static void CrashOnLoad(void) { raise(SIGSEGV); }
#endif

#ifdef TP_CRASH_IN_THREAD
#include <pthread.h>
#include <signal.h>
#include <time.h>
/* A plug-in whose own transmit thread faults a moment after the first data came. */
static void* CrashLater(void* unused) {
  /* 200 ms after the first DLL_Senddata started this thread. */
  struct timespec t = {0, 200 * 1000 * 1000};
  (void)unused;
  nanosleep(&t, NULL);
  raise(SIGSEGV);
  return NULL;
}
#endif

#ifdef TP_NEEDS_HELPER
int TestHelper_Value(void);
VDJ_PLUGIN_EXPORT int TestPlugin_Helper(void) { return TestHelper_Value(); }
#endif

/* Counters read back through the TestPlugin_ exports; as file statics they start at zero. */
static int activations, deactivations, configures, calls, badArgs, callback3Result;
/* Indexed by channel number 1..512, so slot 0 stays unused. */
static unsigned char universe[513];

VDJ_PLUGIN_EXPORT void DLL_Activate(VdjHostCallback1 cb1, VdjHostCallback2 cb2, VdjHostCallback3 cb3,
                                    VdjHostCallback4 cb4) {
  VdjVariant a, b;
  memset(&a, 0, sizeof a);
  memset(&b, 0, sizeof b);
  /* Each host callback is called once with fixed arguments; the result of the third is kept for
     TestPlugin_Callback3Result. */
  cb1(1, 2, 3, 4, 5);
  cb2(1, 2);
  callback3Result = cb3(7);
  cb4(1, a, b);
  ++activations;
}

#ifndef TP_NO_SENDDATA
VDJ_PLUGIN_EXPORT void DLL_Senddata(int32_t channel, int32_t value, int32_t z1, int32_t z2, const char* text) {
  ++calls;
#ifdef TP_CRASH_ON_SEND
  /* The third call faults, after it has been counted. */
  if (calls == 3) raise(SIGSEGV);
#endif
#ifdef TP_CRASH_IN_THREAD
  /* Only the first call starts the faulting thread. */
  if (calls == 1) {
    pthread_t t;
    pthread_create(&t, NULL, CrashLater, NULL);
  }
#endif
  /* Calls that break the header's contract (non-zero padding, a text that is null or not empty, a
     channel outside 1..512) are counted in badArgs and leave the universe unchanged. */
  if (z1 != 0 || z2 != 0 || text == NULL || text[0] != '\0' || channel < 1 || channel > 512) {
    ++badArgs;
    return;
  }
  universe[channel] = (unsigned char)value;
}
#endif

VDJ_PLUGIN_EXPORT void DLL_SenddataRec(void) {}
VDJ_PLUGIN_EXPORT void DLL_IsSending(void) {}
VDJ_PLUGIN_EXPORT void DLL_SendMessage(void) {}
VDJ_PLUGIN_EXPORT const char* DLL_IdGroup(void) { return TP_GROUP; }
VDJ_PLUGIN_EXPORT const char* DLL_GetVersion(void) { return "1.2.3"; }
VDJ_PLUGIN_EXPORT const char* DLL_GetVersionID(void) { return TP_VERSION_ID; }
#ifdef TP_LONG_NAME
/* 300 'n' bytes plus a zero that the static array keeps, longer than the 255 characters the host
   keeps. */
static char longName[301];
VDJ_PLUGIN_EXPORT const char* DLL_GetName(void) {
  memset(longName, 'n', 300);
  return longName;
}
#else
VDJ_PLUGIN_EXPORT const char* DLL_GetName(void) { return TP_NAME; }
#endif
VDJ_PLUGIN_EXPORT const char* DLL_GetCaption(void) { return "Test caption"; }

#ifdef TP_CONFIGURE
VDJ_PLUGIN_EXPORT void DLL_Configure(void) { ++configures; }
#endif
/* Always exported, unlike DLL_Configure, so deactivations can be counted in every build. */
VDJ_PLUGIN_EXPORT void DLL_Deactivate(void) { ++deactivations; }

/* What the tests read back through dlsym. */
VDJ_PLUGIN_EXPORT int TestPlugin_Activations(void) { return activations; }
VDJ_PLUGIN_EXPORT int TestPlugin_Deactivations(void) { return deactivations; }
VDJ_PLUGIN_EXPORT int TestPlugin_Configures(void) { return configures; }
VDJ_PLUGIN_EXPORT int TestPlugin_Calls(void) { return calls; }
VDJ_PLUGIN_EXPORT int TestPlugin_BadArgs(void) { return badArgs; }
VDJ_PLUGIN_EXPORT int TestPlugin_Callback3Result(void) { return callback3Result; }
/* -1 marks a channel outside the universe. */
VDJ_PLUGIN_EXPORT int TestPlugin_Value(int channel) { return channel >= 1 && channel <= 512 ? universe[channel] : -1; }
