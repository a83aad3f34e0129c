#pragma once

#include <QObject>

#include <string>

// Plays one sound file once, without blocking, and reports through notify() when the play is over.
class MediaPlayer : public QObject
{
    Q_OBJECT

public:
    explicit MediaPlayer(QObject *parent = nullptr);
    ~MediaPlayer() override;

    // The name's bytes as the file system holds them, whatever their encoding; a bare or relative
    // name is resolved against the working folder when open() runs.
    virtual void setFileName(const std::string &name) = 0;
    // False when the file cannot be played or no sound device is available; the player stays
    // closed.
    virtual bool open() = 0;
    // Starts the whole file from its beginning and returns at once.
    virtual bool play() = 0;
    // Stops at once without a notice; does nothing when the player is closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

signals:
    // Emitted on the GUI thread once per play, when it reached its end, was interrupted or failed.
    void notify();
};
