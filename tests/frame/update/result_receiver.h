#pragma once

#include <QObject>
#include <QString>
#include <QThread>

// Stands in for the object that asked for a request: records what its slot receives.
class ResultReceiver : public QObject {
    Q_OBJECT

public:
    int calls = 0;
    QString result;
    QString errMsg;
    QThread* deliveredOn = nullptr;

public slots:
    void onResult(QString resultText, QString errorText)
    {
        ++calls;
        result = resultText;
        errMsg = errorText;
        deliveredOn = QThread::currentThread();
    }
};
