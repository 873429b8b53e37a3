#pragma once

class ApplicationWorkspace;
class KeySynthesizer;

// Whether our synthetic keys can reach the program the user works in: keys can be sent, and they reach
// that program. XTest keys in a Wayland session reach only X11 programs: those with an X window in front.
namespace InputTrust {

enum class Verdict {
    trusted,
    keysUnavailable,  // nothing can send keys (no X server, no XTest)
    outOfReach,       // keys go out, but not to the program in front (a Wayland program)
};

Verdict verdict(KeySynthesizer& keys, ApplicationWorkspace& workspace);
bool isTrusted(KeySynthesizer& keys, ApplicationWorkspace& workspace);

}  // namespace InputTrust
