#include "platform/desktop/KeySynthesizer.h"

#include "platform/desktop/DesktopBackends.h"

KeySynthesizer& KeySynthesizer::shared() {
    static KeySynthesizer* instance = DesktopBackends::require(&DesktopBackends::keySynthesizer, "synthetic keys")();
    return *instance;
}
