#pragma once

#include <QString>
#include <QUrl>

// The Silero voice-activity model of the silence gate (a whisper.cpp "ggml" file). No package of the
// registries the build may use holds it, so it does not ship with the app: it is fetched once, with the
// first whisper model the user downloads, from the same model host, and kept only when it is exactly the
// file pinned here. Without it the app transcribes everything, gate or not, and its log says so.
namespace VoiceActivityModel {

// The resource name the silence gate looks for ("<name>.bin").
inline constexpr const char* kName = "ggml-silero-v6.2.0";
// SHA-256 of that release as whisper.cpp's model host publishes it.
inline constexpr const char* kSha256 = "2aa269b785eeb53a82983a20501ddf7c1d9c48e33ab63a41391ac6c9f7fb6987";

QString fileName();
// Where a downloaded copy is kept: "VoiceActivity" in the application folder (not the models folder,
// whose ".bin" files are all speech models).
QString folder(const QString& applicationFolder);
QString path(const QString& applicationFolder);

// The model's address on the host of the whisper model download address `modelBaseAddress`: on a
// repository host (".../<owner>/<repository>/resolve/<revision>/") the voice-activity repository's file,
// on any other (a mirror's folder) the file beside the whisper models.
QUrl downloadURL(const QString& modelBaseAddress);

}  // namespace VoiceActivityModel
