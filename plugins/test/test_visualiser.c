/* A visualiser library for the host's tests: records each call in a log the test reads with dlsym. */
#include <stdio.h>
#include <string.h>

#include "vdj_visualiser.h"

/* Entries joined with ';' in call order, read by the test through TvLog. */
static char g_log[4096];
static uint8_t g_universe[512];
static int g_writes;

static void Log(const char* text) {
  size_t used = strlen(g_log);
  /* The 2 covers the ';' and the terminating zero; an entry that does not fit is dropped whole, so
     the log stops growing within its 4096 bytes. */
  if (used + strlen(text) + 2 < sizeof g_log) {
    strcat(g_log, text);
    strcat(g_log, ";");
  }
}

VDJ_VISUALISER_EXPORT const char* TvLog(void) { return g_log; }
VDJ_VISUALISER_EXPORT void TvReset(void) { g_log[0] = '\0'; g_writes = 0; }
VDJ_VISUALISER_EXPORT int TvWrites(void) { return g_writes; }
/* Channel 1 is g_universe[0], matching the header's channel-1-first order. */
VDJ_VISUALISER_EXPORT int TvChannel(int channel) { return g_universe[channel - 1]; }

#ifndef TV_NO_START
VDJ_VISUALISER_EXPORT int32_t DasMevStart(const char* program, const char* code) {
  char line[128];
  snprintf(line, sizeof line, "start %s %s", program, code);
  Log(line);
  return 1;
}
#endif

#ifndef TV_NO_WRITEDMX
VDJ_VISUALISER_EXPORT int32_t DasMevWriteDmx(int32_t universe, const uint8_t* channels) {
  /* Only universe 0 is kept for TvChannel, though every call is counted. */
  if (universe == 0) memcpy(g_universe, channels, sizeof g_universe);
  /* Only the first write is logged, so a stream of frames adds one entry; TvWrites gives the full
     count. */
  if (g_writes++ == 0) Log("write");
  return 1;
}
#endif

VDJ_VISUALISER_EXPORT int32_t DasMevCommand(int32_t command, int32_t argument) {
  char line[64];
  snprintf(line, sizeof line, "command %d %d", (int)command, (int)argument);
  Log(line);
  return 1;
}

VDJ_VISUALISER_EXPORT int32_t DasMevClose(void) {
  Log("close");
  return 1;
}

VDJ_VISUALISER_EXPORT int32_t DasMevGetVersion(void) { return 1; }
VDJ_VISUALISER_EXPORT int32_t DasMevIsOpened(void) { return 1; }

#ifdef TV_PATCH
VDJ_VISUALISER_EXPORT void VdjMevSetPatch(const VdjMevFixture* fixtures, int32_t count) {
  char line[160];
  int32_t i;
  /* One entry per fixture with kind, index, first channel, count and name. */
  for (i = 0; i < count; ++i) {
    snprintf(line, sizeof line, "fixture %d %d %d %d %s", (int)fixtures[i].Kind, (int)fixtures[i].Index,
             (int)fixtures[i].First, (int)fixtures[i].Count, fixtures[i].Name);
    Log(line);
  }
}
#endif
