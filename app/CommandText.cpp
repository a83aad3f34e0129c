/*
 * Builds the texts that the command line prints and returns them as strings; the printing is left
 * to the callers in main.cpp. The Japanese literals are also the keys for the catalog lookup in
 * the context "CommandLine", so a changed literal no longer finds its translation and appears in
 * Japanese until the catalog follows. Values are put in after the lookup, which lets a translation
 * place them where its grammar wants them.
 */
#include "app/CommandText.h"

#include <QCoreApplication>

namespace {

// H:MM:SS.
QString clock(int seconds)
{
    // Hours are not padded, minutes and seconds are: 3725 seconds give 1:02:05.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// The options listed here are matched in ParseCommandLine(); a new one has to be added there, here
// and in the lists of CommandLineErrorText().
QString UsageText(const QString &program)
{
    //: The usage of --help; %1 is the command. Keep the options and the examples as they are.
    return QCoreApplication::translate(
               "CommandLine",
               "使い方: %1 [オプション]\n"
               "  （オプションなし）  "
               "ＸＱタイマーを起動します。起動していれば、そのウィンドウを前に出します。\n"
               "  --after 時間        時間のカウントダウンを始めます。時間は H:MM:SS か "
               "MM:SS、または 90s、25m、1h30m のように書きます。\n"
               "  --at 時刻           時刻のアラームを始めます。時刻は 24 時間制で H:MM か H:MM:SS "
               "です。\n"
               "  --reset             やり直し: カウントダウンを取り消します。\n"
               "  --quit              ＸＱタイマーを終了します。\n"
               "  --status            いまの状態を 1 行で表示します。--status=json では JSON "
               "で表示します。\n"
               "  --open-folder       ＸＱタイマーのフォルダーを開きます。\n"
               "  --version           バージョンを表示します。\n"
               "  --help              この説明を表示します。\n"
               "起動していないときは、--after と --at "
               "はＸＱタイマーを起動してカウントダウンを始めます。")
        .arg(program);
}

QString CommandLineErrorText(const CommandLine &command)
{
    // The offending argument is kept as the bytes of the command line, so it is decoded by the
    // locale's encoding, not as UTF-8.
    const QString offending = QString::fromLocal8Bit(command.offending);
    switch (command.error) {
    // The limits named in this text and the next are those that duration() and timeOfDay() check;
    // they have to change together.
    case CommandLine::Error::BadDuration:
        return QCoreApplication::translate(
                   "CommandLine",
                   "時間 %1 は使えません。H:MM:SS か MM:SS、または 90s、25m、1h30m のように、"
                   "0 より長く 23:59:59 までで書いてください。")
            .arg(offending);
    case CommandLine::Error::BadTime:
        return QCoreApplication::translate(
                   "CommandLine",
                   "時刻 %1 は使えません。0:00 から 23:59:59 までを、24 時間制の H:MM か H:MM:SS "
                   "で書いてください。")
            .arg(offending);
    // Here offending is the option itself, since there is no value to show.
    case CommandLine::Error::MissingValue:
        return QCoreApplication::translate(
                   "CommandLine",
                   "%1 のあとに値がありません。--after 時間、--at 時刻 のように書きます。")
            .arg(offending);
    // Here offending is the later option, the one that met an action already chosen.
    case CommandLine::Error::TwoActions:
        return QCoreApplication::translate(
                   "CommandLine",
                   "オプション %1 は使えません。--after、--at、--reset、--quit、--status、"
                   "--open-folder、--version、--help は、どれか 1 つだけ使えます。")
            .arg(offending);
    // These share the general text below. None is listed so that the switch covers the whole
    // enumeration; main.cpp asks for a text only after a fault.
    case CommandLine::Error::UnexpectedArgument:
    case CommandLine::Error::UnknownOption:
    case CommandLine::Error::None:
        break;
    }
    return QCoreApplication::translate(
               "CommandLine",
               "%1 は使えません。使えるオプションは --after 時間、--at 時刻、--reset、--quit、"
               "--status、--open-folder、--version、--help です。")
        .arg(offending);
}

QString StatusText(const TimerStatus &status, bool json)
{
    // This form is meant to be read by programs, so its keys and state names do not go through the
    // catalog. A paused timer with 90 seconds left gives {"state": "paused", "left": 90}.
    if (json) {
        // Indexed by the number of the state, so the names must stay in the order of
        // TimerStatus::State, and a new state needs a name here.
        static const char *const names[] = {"idle", "counting", "paused", "alarm"};
        QString text = QStringLiteral("{\"state\": \"%1\"")
                           .arg(QLatin1String(names[static_cast<int>(status.state)]));
        // A negative left means that there is no time to tell: the key is then left out, as "at"
        // is when it is empty.
        if (status.left >= 0)
            text += QStringLiteral(", \"left\": %1").arg(status.left);
        if (!status.at.isEmpty())
            text += QStringLiteral(", \"at\": \"%1\"").arg(status.at);
        return text + QLatin1Char('}');
    }
    switch (status.state) {
    // left is used here and for Paused without a test, so whoever fills the status must set it for
    // both, as RemoteControl::status() does.
    case TimerStatus::State::Counting:
        return QCoreApplication::translate("CommandLine",
                                           "カウントダウン中: あと %1、アラームは %2")
            .arg(clock(status.left), status.at);
    case TimerStatus::State::Paused:
        return QCoreApplication::translate("CommandLine", "停止中: あと %1")
            .arg(clock(status.left));
    case TimerStatus::State::Alarm:
        return QCoreApplication::translate("CommandLine", "アラーム中");
    case TimerStatus::State::Idle:
        break;
    }
    return QCoreApplication::translate("CommandLine", "待機中");
}

QString OutcomeText(ProgramClient::Outcome outcome, const QString &failure)
{
    switch (outcome) {
    case ProgramClient::Outcome::Busy:
        return QCoreApplication::translate(
            "CommandLine",
            "ＸＱタイマーはメッセージかお知らせのダイアログを開いているので、"
            "受け付けませんでした。");
    case ProgramClient::Outcome::Counting:
        return QCoreApplication::translate(
            "CommandLine",
            "カウントダウン中なので、新しいカウントダウンは始めませんでした。"
            "先にやり直し（--reset）をしてください。");
    case ProgramClient::Outcome::NotRunning:
        return QCoreApplication::translate("CommandLine", "ＸＱタイマーは起動していません。");
    case ProgramClient::Outcome::Failed:
        return QCoreApplication::translate("CommandLine", "ＸＱタイマーが答えませんでした（%1）。")
            .arg(failure);
    // There is nothing to explain after success, so the text is empty; told() in main.cpp returns
    // before asking for it.
    case ProgramClient::Outcome::Done:
        break;
    }
    return {};
}

QString AlreadyRunningText(const QString &folder)
{
    // The folder is inserted as it comes; handOver() has already passed it through ShownName().
    return QCoreApplication::translate("CommandLine",
                                       "ＸＱタイマーは、このフォルダー %1 ですでに起動しています。")
        .arg(folder);
}
