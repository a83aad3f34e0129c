/*
 * Holds the player interface's constructor and destructor; playing is left to subclasses.
 */
#include "platform/sound/MediaPlayer.h"

MediaPlayer::MediaPlayer(QObject *parent)
    : QObject(parent)
{}

MediaPlayer::~MediaPlayer() = default;
