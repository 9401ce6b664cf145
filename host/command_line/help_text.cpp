#include "command_line/help_text.h"

#include "command_line/number_syntax.h"
#include "zorbel_version.h"

std::string usage() {
    // The option list is fixed text, not derived from the parser, so an option added, removed or
    // given another default there needs its lines changed here by hand. The raw string keeps line
    // breaks and spaces exactly as typed, so the column layout is made by the spaces themselves. A
    // closing bracket followed directly by a double quote would end the string early and must not
    // appear in the text. The number syntax is joined on at the end, so that its wording is kept
    // in one place.
    return R"(usage: plugin-host [options] PLUGIN.so

Plays a model plug-in headless, as its host would, and renders the animation
to images: DIR/animation.gif, DIR/contact-sheet.png and, with --png-frames,
DIR/frame-0000.png and on (more digits from 10,000 frames). Without
PLUGIN.so, an installed plugin-host plays the plug-in installed with it.

options:
  --frames N          number of frames to play (default 130)
  --step T            host time between frames (default 0.03125)
  --start T           host time of the first frame (default 0)
  --size WxH          picture size in pixels (default 640x480)
  --out DIR           output directory, created if missing (default out)
  --png-frames        also write every frame as its own PNG; refused if DIR
                      holds frame files beyond this run's count, which would
                      pass for this run's (plugin-host deletes no file it
                      did not write: remove them, or choose another DIR)
  --set LABEL=VALUE   set the control registered as LABEL from the first
                      frame on; repeatable, e.g. --set "back time=2"
  --trace FILE        record everything the plug-in does through its
                      boundary (entry points, callbacks, OpenGL and
                      drawing-library calls, numbers exact) in FILE
  --replay FILE       answer the plug-in's inputs (clock, control values,
                      matrices read back) from the trace FILE of another
                      run instead of the host and OpenGL, and render its
                      pictures again; plays the trace's frames (--frames:
                      at most those); --set, --step and --start are
                      refused with it
  --no-render         with --replay and --trace: play the frames without
                      OpenGL and write no pictures, only the trace
  --fingerprints FILE write one line a frame in FILE: the frame's number and
                      16 hex digits, a fingerprint of everything the plug-in
                      did in it (its frame of --trace, hashed); the live page
                      shows the same for the same settings
  --gltf FILE.glb     also bake the played frames into one binary glTF 2.0
                      file, for any 3-D program that imports glTF
  --html FILE.html    also write them as one web page that plays them in a
                      browser opened from the file, no network needed
                      (FILE.html#frame=N opens paused at frame N)
  --list-controls     print the plug-in's controls and exit
  --help              print this text and exit
  --version           print the version and exit

Everything is checked before a file is touched, and every file (the trace
too) is written under a temporary name beside its real one and renamed only
when the run ends well: a failed run, or one stopped by SIGINT, SIGTERM or
SIGHUP (at the next frame, exit code 128 + the signal's number), leaves
every file as it was. A warning says at which frame the plug-in first draws
a vertex beyond 80 units of the scene's centre (out of every view) or one
that is not a finite number: the model's explicit Euler step has diverged.

)" + numberSyntaxHelp() +
           "the clock: --start and --step such that every frame's time is finite and\n"
           "not the one before (t + step == t is refused).\n";
}

std::string versionText(const std::string& program) {
    // Adjacent literals are joined before the + is applied, so the version macro has to be a
    // string literal and not a number or a variable.
    std::string text = program + " " ZORBEL_VERSION "\n";
    // Looks at the first character of the commit text; when there is none, the line is left out
    // and the result has two lines instead of three.
    if (*ZORBEL_COMMIT != '\0') {
        text += "commit " ZORBEL_COMMIT "\n";
    }
    return text + ZORBEL_COPYRIGHT "; MIT licence.\n";
}
