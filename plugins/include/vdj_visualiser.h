/* The C interface between VeltranoDJ and a 3D visualiser library (MEVP.so in the visualiser's folder). */
#ifndef VDJ_VISUALISER_H
#define VDJ_VISUALISER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VDJ_VISUALISER_EXPORT __attribute__((visibility("default")))
#else
#define VDJ_VISUALISER_EXPORT
#endif

/* The file the host loads from the visualiser folder. */
#define VDJ_VISUALISER_LIBRARY "MEVP.so"

/* The six entries, looked up by these names. Results are ignored by the host. All calls come
   from the host's user-interface thread. */
typedef int32_t (*DasMevStart_fn)(const char* program, const char* code); /* once after loading; optional */
typedef int32_t (*DasMevWriteDmx_fn)(int32_t universe, const uint8_t* channels); /* 512 bytes, channel 1 first; required */
typedef int32_t (*DasMevCommand_fn)(int32_t command, int32_t argument); /* (0, 0) before closing; required */
typedef int32_t (*DasMevClose_fn)(void);                                /* required */
typedef int32_t (*DasMevGetVersion_fn)(void);                           /* looked up, never called */
typedef int32_t (*DasMevIsOpened_fn)(void);                             /* looked up, never called */

/* Optional: what is patched where, so a visualiser can draw lamps. Called after DasMevStart and
   again whenever the host's patch changes; the array is only valid during the call. */
enum { VDJ_FIXTURE_PAR = 1, VDJ_FIXTURE_DEVICE = 2, VDJ_FIXTURE_SWITCH = 3, VDJ_FIXTURE_FOG = 4 };
typedef struct VdjMevFixture {
  int32_t Kind;  /* VDJ_FIXTURE_... */
  int32_t Index; /* slider, device slot or switch number; 1 for the fog machine */
  int32_t First; /* first DMX channel, 1..512 */
  int32_t Count; /* channels from First */
  /* Channel numbers inside the fixture (1..Count), 0 = none. */
  int32_t Red, Green, Blue, White, Dimmer;
  char Name[72]; /* UTF-8, zero-terminated */
} VdjMevFixture;
typedef void (*VdjMevSetPatch_fn)(const VdjMevFixture* fixtures, int32_t count);

#ifdef __cplusplus
}
#endif

#endif
