#pragma once

class ApplicationWorkspace;
class KeySynthesizer;

// Whether our synthetic keys can reach the program the user works in: XTest works and the focus is in
// an X11 window. A native Wayland program (the focus outside every X window of a Wayland session)
// never sees XTest keys.
namespace InputTrust {

bool isTrusted(KeySynthesizer& keys, ApplicationWorkspace& workspace);

}  // namespace InputTrust
