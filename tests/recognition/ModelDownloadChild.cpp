// Downloads one model file and exits: the process a test kills mid-transfer.
//   model-download-child <address> <target path>
#include "platform/base/Clock.h"
#include "recognition/ModelDownloader.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        return 2;
    }
    ModelDownloader downloader(Clock::system());
    ModelFileRequest request;
    request.url = QUrl(QString::fromLocal8Bit(argv[1]));
    request.targetPath = QString::fromLocal8Bit(argv[2]);
    QTimer::singleShot(0, &app, [&] {
        [](ModelDownloader& running, ModelFileRequest file) -> QCoro::Task<> {
            QCoro::Task<ModelDownloadResult> transfer = running.download(std::move(file), {});
            const ModelDownloadResult result = co_await transfer;
            QCoreApplication::exit(result.ok() ? 0 : 1);
        }(downloader, request);
    });
    return app.exec();
}
