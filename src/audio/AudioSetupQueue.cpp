#include "audio/AudioSetupQueue.h"

AudioSetupQueue::AudioSetupQueue() : m_worker(new QObject) {
    m_thread.setObjectName(QString::fromLatin1(kThreadName));
    m_worker->moveToThread(&m_thread);
    // Set-up work answers a key press: it runs ahead of background work, below real-time audio.
    m_thread.start(QThread::HighPriority);
}

AudioSetupQueue::~AudioSetupQueue() {
    // Queued behind every job already posted, so those still run; quit() alone would drop them.
    post([] { QThread::currentThread()->quit(); });
    m_thread.wait();
    delete m_worker;
}

void AudioSetupQueue::post(std::function<void()> job) {
    QMetaObject::invokeMethod(m_worker, std::move(job), Qt::QueuedConnection);
}
