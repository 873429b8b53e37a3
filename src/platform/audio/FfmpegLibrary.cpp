#include "platform/audio/FfmpegLibrary.h"

#include "platform/base/Logging.h"

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

QUELVOX_LOGGING_CATEGORY(lcFfmpegLibrary, "AudioFiles")

namespace {

// The sonames the build found; each library pulls in those it was itself linked with.
constexpr std::array kLibraries{QUELVOX_LIBAVUTIL_SONAME, QUELVOX_LIBSWRESAMPLE_SONAME,
                                QUELVOX_LIBAVCODEC_SONAME, QUELVOX_LIBAVFORMAT_SONAME};
enum class FfmpegPart : std::size_t { avutil, swresample, avcodec, avformat };

std::unique_ptr<FfmpegLibrary> openLibraries() {
    std::array<void*, kLibraries.size()> handles{};
    for (std::size_t i = 0; i < kLibraries.size(); ++i) {
        // Kept open for the life of the process: decoders hand out objects that live in them.
        handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
        if (handles[i] == nullptr) {
            qCWarning(lcFfmpegLibrary) << "FFmpeg is not available:" << dlerror();
            return nullptr;
        }
    }
    auto library = std::make_unique<FfmpegLibrary>();
    bool complete = true;
    const auto resolve = [&handles, &complete](FfmpegPart part, const char* name, auto& pointer) {
        void* symbol = dlsym(handles[static_cast<std::size_t>(part)], name);
        if (symbol == nullptr) {
            qCWarning(lcFfmpegLibrary) << "FFmpeg lacks" << name;
            complete = false;
            return;
        }
        // POSIX guarantees that a function's address survives the trip through void*.
        static_assert(sizeof(pointer) == sizeof(symbol));
        std::memcpy(&pointer, &symbol, sizeof(pointer));
    };
#define QUELVOX_FFMPEG_RESOLVE(libraryName, function) resolve(FfmpegPart::libraryName, #function, library->function);
    QUELVOX_FFMPEG_FUNCTIONS(QUELVOX_FFMPEG_RESOLVE)
#undef QUELVOX_FFMPEG_RESOLVE
    return complete ? std::move(library) : nullptr;
}

}  // namespace

const FfmpegLibrary* FfmpegLibrary::load() {
    static std::once_flag once;
    static std::unique_ptr<FfmpegLibrary> loaded;
    std::call_once(once, [] { loaded = openLibraries(); });
    return loaded.get();
}
