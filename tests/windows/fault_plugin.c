/* A plug-in that fails inside one of its calls, for plugin-host.exe under
   Wine; built once for each way, by its definition: FAULT_CRASHES (an access
   violation in frame 2), FAULT_DIVIDES (an integer division by zero in frame
   1), FAULT_EXITS (exit(0) in frame 1), FAULT_HANGS (never returns from frame
   2, once it has said so on stdout), FAULT_OVERRUNS (a model name of 4000
   bytes), FAULT_ABORTS (abort() in init). */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define FIXTURE_EXPORT __declspec(dllexport)

FIXTURE_EXPORT void getExportModelName(char* buffer) {
#ifdef FAULT_OVERRUNS
    memset(buffer, 'n', 4000);
    buffer[3999] = '\0';
#else
    strcpy(buffer, "fault");
#endif
}

FIXTURE_EXPORT void patchControl(void* s1, void* s2, void* s3, void* s4, void* s5, void* s6,
                                 void* s7, void* s8, void* s9, void* s10) {
    (void)s1, (void)s2, (void)s3, (void)s4, (void)s5, (void)s6, (void)s7, (void)s8, (void)s9,
        (void)s10;
}

FIXTURE_EXPORT void assignID(int id) {
    (void)id;
}

FIXTURE_EXPORT int init(void) {
#ifdef FAULT_ABORTS
    abort();
#endif
    return 1;
}

/* The host passes the frame's number as the second argument. */
FIXTURE_EXPORT void redraw_driver(int id, int frame) {
    (void)id, (void)frame;
#ifdef FAULT_CRASHES
    if (frame == 2) {
        volatile size_t nowhere = 8; /* an address no process maps */
        *(volatile int*)nowhere = 1;
    }
#endif
#ifdef FAULT_DIVIDES
    if (frame == 1) {
        volatile int zero = 0;
        volatile int quotient = 7 / zero;
        (void)quotient;
    }
#endif
#ifdef FAULT_EXITS
    if (frame == 1) {
        exit(0);
    }
#endif
#ifdef FAULT_HANGS
    if (frame == 2) {
        fputs("fixture: hanging\n", stdout);
        fflush(stdout);
        for (volatile int forever = 1; forever;) {
        }
    }
#endif
}
