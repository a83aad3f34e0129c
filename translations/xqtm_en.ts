<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>ApplicationTitle</name>
    <message>
        <source>ＸＱタイマー</source>
        <translation>XQ Timer</translation>
    </message>
</context>
<context>
    <name>ChmBrowser</name>
    <message>
        <source>&lt;p&gt;ページ %1 はこのヘルプファイルにありません。&lt;/p&gt;</source>
        <extracomment>A link to a page the help file does not hold; %1 is the page&apos;s path.</extracomment>
        <translation>&lt;p&gt;This help file has no page %1.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>ChmHelp</name>
    <message>
        <source>ファイルが見つかりません。</source>
        <translation>The file does not exist.</translation>
    </message>
    <message>
        <source>ファイルを読み取れません。</source>
        <translation>The file could not be read.</translation>
    </message>
    <message>
        <source>ヘルプファイルを読むプログラム xqtm-chmread を起動できません。</source>
        <translation>The help reader, xqtm-chmread, could not be started.</translation>
    </message>
    <message>
        <source>ファイルが壊れているか、ヘルプファイルの形式ではありません。</source>
        <translation>The file is damaged or is not a help file.</translation>
    </message>
    <message>
        <source>&lt;p&gt;ヘルプファイル %1 を開けませんでした。&lt;/p&gt;&lt;p&gt;%2&lt;/p&gt;</source>
        <extracomment>%1 is the help file&apos;s name, %2 the reason.</extracomment>
        <translation>&lt;p&gt;The help file %1 could not be opened.&lt;/p&gt;&lt;p&gt;%2&lt;/p&gt;</translation>
    </message>
    <message>
        <source>表示するページがファイルの中にありません。</source>
        <translation>The file does not contain the requested page.</translation>
    </message>
</context>
<context>
    <name>ChmHelpWindow</name>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>目次</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>戻る</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>進む</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>&lt;p&gt;読み込み中…&lt;/p&gt;</source>
        <translation>&lt;p&gt;Loading…&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>使い方: %1 [オプション]
  （オプションなし）  ＸＱタイマーを起動します。起動していれば、そのウィンドウを前に出します。
  --after 時間        時間のカウントダウンを始めます。時間は H:MM:SS か MM:SS、または 90s、25m、1h30m のように書きます。
  --at 時刻           時刻のアラームを始めます。時刻は 24 時間制で H:MM か H:MM:SS です。
  --reset             やり直し: カウントダウンを取り消します。
  --quit              ＸＱタイマーを終了します。
  --status            いまの状態を 1 行で表示します。--status=json では JSON で表示します。
  --open-folder       ＸＱタイマーのフォルダーを開きます。
  --version           バージョンを表示します。
  --help              この説明を表示します。
起動していないときは、--after と --at はＸＱタイマーを起動してカウントダウンを始めます。</source>
        <extracomment>The usage of --help; %1 is the command. Keep the options and the examples as they are.</extracomment>
        <translation>Usage: %1 [OPTION]
  (no option)         Start XQ Timer; when it is running, bring its window forward.
  --after DURATION    Start a countdown of that duration: H:MM:SS, MM:SS, or with units such as 90s, 25m or 1h30m.
  --at TIME           Set the alarm for that time of day: H:MM or H:MM:SS, in 24-hour time.
  --reset             Reset: cancel the countdown.
  --quit              Quit XQ Timer.
  --status            Show what XQ Timer is doing, in one line; --status=json shows it as JSON.
  --open-folder       Open the XQ Timer folder.
  --version           Show the version.
  --help              Show this help.
When XQ Timer is not running, --after and --at start it with that countdown.</translation>
    </message>
    <message>
        <source>時間 %1 は使えません。H:MM:SS か MM:SS、または 90s、25m、1h30m のように、0 より長く 23:59:59 までで書いてください。</source>
        <translation>Cannot use %1 as a duration. Write it as H:MM:SS, MM:SS or with units such as 90s, 25m or 1h30m, longer than zero and at most 23:59:59.</translation>
    </message>
    <message>
        <source>時刻 %1 は使えません。0:00 から 23:59:59 までを、24 時間制の H:MM か H:MM:SS で書いてください。</source>
        <translation>Cannot use %1 as a time of day. Write it as H:MM or H:MM:SS in 24-hour time, from 0:00 to 23:59:59.</translation>
    </message>
    <message>
        <source>%1 のあとに値がありません。--after 時間、--at 時刻 のように書きます。</source>
        <translation>%1 needs a value: --after DURATION or --at TIME.</translation>
    </message>
    <message>
        <source>オプション %1 は使えません。--after、--at、--reset、--quit、--status、--open-folder、--version、--help は、どれか 1 つだけ使えます。</source>
        <translation>Cannot use the option %1 here: give only one of --after, --at, --reset, --quit, --status, --open-folder, --version and --help.</translation>
    </message>
    <message>
        <source>%1 は使えません。使えるオプションは --after 時間、--at 時刻、--reset、--quit、--status、--open-folder、--version、--help です。</source>
        <translation>Cannot use %1. The options are --after DURATION, --at TIME, --reset, --quit, --status, --open-folder, --version and --help.</translation>
    </message>
    <message>
        <source>カウントダウン中: あと %1、アラームは %2</source>
        <translation>Counting down: %1 left, alarm at %2</translation>
    </message>
    <message>
        <source>停止中: あと %1</source>
        <translation>Paused: %1 left</translation>
    </message>
    <message>
        <source>アラーム中</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>待機中</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>ＸＱタイマーはメッセージかお知らせのダイアログを開いているので、受け付けませんでした。</source>
        <translation>XQ Timer did not take the command: a message box or the alarm dialog is open.</translation>
    </message>
    <message>
        <source>カウントダウン中なので、新しいカウントダウンは始めませんでした。先にやり直し（--reset）をしてください。</source>
        <translation>A countdown is running, so no new one was started. Reset it first (--reset).</translation>
    </message>
    <message>
        <source>ＸＱタイマーは起動していません。</source>
        <translation>XQ Timer is not running.</translation>
    </message>
    <message>
        <source>ＸＱタイマーが答えませんでした（%1）。</source>
        <translation>XQ Timer did not answer (%1).</translation>
    </message>
    <message>
        <source>ＸＱタイマーは、このフォルダー %1 ですでに起動しています。</source>
        <translation>XQ Timer is already running for the folder %1.</translation>
    </message>
</context>
<context>
    <name>ConvertError</name>
    <message>
        <source>時刻に変換できない値が渡されました</source>
        <translation>A time or duration in the settings file is out of range</translation>
    </message>
</context>
<context>
    <name>Countdown</name>
    <message>
        <source>入力した数字が間違っています。</source>
        <translation>Hours go from 0 to 23, and minutes and seconds from 0 to 59.
A duration must be at least 1 second.</translation>
    </message>
    <message>
        <source>カウントダウンを停止しました。ＯＫとすると、<byte value="xd"/>
停止時の残り時間でカウントダウンを始めます。</source>
        <translation>The countdown is paused. Click OK to resume with the remaining time.</translation>
    </message>
</context>
<context>
    <name>DBusNotifications</name>
    <message>
        <source>表示</source>
        <comment>notice action</comment>
        <extracomment>The notice&apos;s one action, which brings the alarm dialog forward.</extracomment>
        <translation>Show</translation>
    </message>
    <message>
        <source>デスクトップが通知を表示しませんでした（%1）。</source>
        <extracomment>One line on standard error: the desktop refused the alarm&apos;s notice twice. %1 is the desktop&apos;s own error name and message.</extracomment>
        <translation>The desktop did not show the alarm notification (%1).</translation>
    </message>
</context>
<context>
    <name>DayCaption</name>
    <message>
        <source>%1 日 (%2)</source>
        <extracomment>The main window&apos;s caption: %1 is the day of the month, %2 the weekday&apos;s abbreviation.</extracomment>
        <translation>%2 %1</translation>
    </message>
</context>
<context>
    <name>FilesFolder</name>
    <message>
        <source>ＸＱタイマーのフォルダー %1 を作れませんでした（%2）。</source>
        <translation>The XQ Timer folder %1 could not be created (%2).</translation>
    </message>
</context>
<context>
    <name>IdleInhibitReason</name>
    <message>
        <source>ＸＱタイマーが %1 のアラームを待っています</source>
        <extracomment>What the desktop shows as the reason it does not suspend while a countdown runs. %1 is the alarm&apos;s time of day, such as 9:05:00.</extracomment>
        <translation>XQ Timer is waiting for the alarm at %1</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>%1 に書き込めません</source>
        <translation>The settings could not be saved to %1</translation>
    </message>
</context>
<context>
    <name>MessageFile</name>
    <message>
        <source> Data.rtf が読めませんでした。</source>
        <translation> Data.rtf could not be read.</translation>
    </message>
    <message>
        <source>時間ですよ！</source>
        <extracomment>The fallback message&apos;s bold first line, shown at the alarm.</extracomment>
        <translation>It&apos;s time!</translation>
    </message>
</context>
<context>
    <name>QtOkBoxes</name>
    <message>
        <source>エラー</source>
        <extracomment>The caption of the box that reports a wrong input.</extracomment>
        <translation>Error</translation>
    </message>
    <message>
        <source>情報</source>
        <extracomment>The caption of the box that tells the countdown has stopped.</extracomment>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>SdlMediaPlayer</name>
    <message>
        <source>No sound file is set.</source>
        <translation>No sound file is set.</translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 does not exist.</translation>
    </message>
    <message>
        <source>%1 is not a regular file.</source>
        <translation>%1 is not a regular file.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 does not hold the sound its extension names.</source>
        <translation>%1 does not hold the sound its extension names.</translation>
    </message>
    <message>
        <source>Another player holds the sound device.</source>
        <translation>Another player holds the sound device.</translation>
    </message>
    <message>
        <source>No sound device: %1</source>
        <translation>No sound device: %1</translation>
    </message>
    <message>
        <source>%1 cannot be played: %2</source>
        <translation>%1 cannot be played: %2</translation>
    </message>
    <message>
        <source>The player is not open.</source>
        <translation>The player is not open.</translation>
    </message>
    <message>
        <source>%1 is not a .wav, .mid, .ogg, .flac or .mp3 file.</source>
        <translation>%1 is not a .wav, .mid, .ogg, .flac or .mp3 file.</translation>
    </message>
</context>
<context>
    <name>TXMsgDlg</name>
    <message>
        <source>ＯＫ</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ＸＱタイマー終了(&amp;E)</source>
        <extracomment>Closes the dialog and ends the program; its letter also works alone while a button has the focus.</extracomment>
        <translation>&amp;Quit XQ Timer</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <extracomment>Its letter also works alone while a button has the focus.</extracomment>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close and get ready for the next alarm</translation>
    </message>
    <message>
        <source>本体も閉じる</source>
        <extracomment>The end button&apos;s hint: the main window closes with the dialog.</extracomment>
        <translation>Close this message and quit XQ Timer</translation>
    </message>
    <message>
        <source>Data.rtf のデータ</source>
        <extracomment>Data.rtf is the name of the message file and stays as it is.</extracomment>
        <translation>The alarm message. Your own message goes in Data.rtf in the XQ Timer folder.</translation>
    </message>
    <message>
        <source>お知らせ</source>
        <translation>Alarm message</translation>
    </message>
    <message>
        <source>%1 時 %2 分 %3 秒のお知らせ</source>
        <comment>time of day</comment>
        <extracomment>The caption names the alarm&apos;s time of day: %1 hour, %2 minute, %3 second as the fields show them; %4 the hour as a number, %5 and %6 the minute and second in two digits.</extracomment>
        <translation>Alarm at %4:%5:%6</translation>
    </message>
</context>
<context>
    <name>TXQ</name>
    <message>
        <source>&#x3000;&#x3000;時</source>
        <comment>clock unit</comment>
        <extracomment>The mark after the clock&apos;s hours; the label is one character wide and shows its last line. A single punctuation mark, such as a colon, is drawn in the digits&apos; size between them.</extracomment>
        <translation>:</translation>
    </message>
    <message>
        <source>&#x3000;&#x3000;分</source>
        <comment>clock unit</comment>
        <extracomment>The mark after the clock&apos;s minutes.</extracomment>
        <translation>:</translation>
    </message>
    <message>
        <source>&#x3000;&#x3000;秒</source>
        <comment>clock unit</comment>
        <extracomment>The mark after the clock&apos;s seconds.</extracomment>
        <translation> </translation>
    </message>
    <message>
        <source> タイマーをセットする </source>
        <translation> Set the alarm </translation>
    </message>
    <message>
        <source> □時□分□秒&quot;に&quot;(&amp;A)</source>
        <extracomment>The mode that sets the alarm at a time of day. The squares picture the fields below in Japanese; a translation names the mode in words.</extracomment>
        <translation>At a &amp;time of day</translation>
    </message>
    <message>
        <source> □時間□分□秒&quot;後&quot;(&amp;B) </source>
        <extracomment>The mode that sets the alarm after a duration. The squares picture the fields below in Japanese; a translation names the mode in words.</extracomment>
        <translation>After a &amp;duration</translation>
    </message>
    <message>
        <source>スタート(&amp;S)</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>XQタイマー終了(&amp;C)</source>
        <translation>&amp;Quit XQ Timer</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)</source>
        <extracomment>Back to setting the time: the countdown ends and the fields can be changed again.</extracomment>
        <translation>&amp;Reset</translation>
    </message>
    <message>
        <source>停止(&amp;Q)</source>
        <extracomment>Pauses a running duration; the box that follows resumes it with the time left.</extracomment>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>時と分だけ</source>
        <translation>Compact size: hours and minutes only</translation>
    </message>
    <message>
        <source>標準の大きさ</source>
        <translation>Full size</translation>
    </message>
    <message>
        <source>タイマーのスタート</source>
        <translation>Start the countdown</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Save the settings and quit</translation>
    </message>
    <message>
        <source>時刻・時間のセットから</source>
        <translation>Cancel the countdown and go back to the values you last started</translation>
    </message>
    <message>
        <source>カウントダウンの停止</source>
        <translation>Pause the countdown</translation>
    </message>
    <message>
        <source>時刻 時</source>
        <comment>field name</comment>
        <translation>Time of day, hour</translation>
    </message>
    <message>
        <source>時刻 分</source>
        <comment>field name</comment>
        <translation>Time of day, minute</translation>
    </message>
    <message>
        <source>時刻 秒</source>
        <comment>field name</comment>
        <translation>Time of day, second</translation>
    </message>
    <message>
        <source>時間 時</source>
        <comment>field name</comment>
        <translation>Duration, hours</translation>
    </message>
    <message>
        <source>時間 分</source>
        <comment>field name</comment>
        <translation>Duration, minutes</translation>
    </message>
    <message>
        <source>時間 秒</source>
        <comment>field name</comment>
        <translation>Duration, seconds</translation>
    </message>
    <message>
        <source>時刻</source>
        <comment>mode name</comment>
        <translation>At a time of day</translation>
    </message>
    <message>
        <source>時間</source>
        <comment>mode name</comment>
        <translation>After a duration</translation>
    </message>
    <message>
        <source>%1</source>
        <comment>clock minutes and seconds</comment>
        <extracomment>How the clock writes its minutes and seconds: %1 is the number without a leading zero, %2 the same in two digits.</extracomment>
        <translation>%2</translation>
    </message>
    <message>
        <source>時間</source>
        <comment>duration unit</comment>
        <extracomment>The unit after the duration&apos;s hours field; the Japanese window shows none.</extracomment>
        <translation>h</translation>
    </message>
    <message>
        <source>分</source>
        <comment>duration unit</comment>
        <extracomment>The unit after the duration&apos;s minutes field; the Japanese window shows none.</extracomment>
        <translation>min</translation>
    </message>
    <message>
        <source>秒</source>
        <comment>duration unit</comment>
        <extracomment>The unit after the duration&apos;s seconds field; the Japanese window shows none.</extracomment>
        <translation>s</translation>
    </message>
</context>
<context>
    <name>UpDown</name>
    <message>
        <source>%1 を増やす</source>
        <extracomment>The spinner&apos;s upper arrow; %1 is the field&apos;s name.</extracomment>
        <translation>%1: up one</translation>
    </message>
    <message>
        <source>%1 を減らす</source>
        <extracomment>The spinner&apos;s lower arrow; %1 is the field&apos;s name.</extracomment>
        <translation>%1: down one</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>ＸＱタイマーには X ディスプレイが必要です（Wayland のセッションでは XWayland）。DISPLAY が設定されていないか、その X サーバーに接続できません。</source>
        <translation>XQ Timer needs an X display (XWayland in a Wayland session). DISPLAY is not set, or its X server cannot be reached.</translation>
    </message>
    <message>
        <source>ＸＱタイマーのフォルダーを開けませんでした。%1 を起動できません（%2）。</source>
        <translation>The XQ Timer folder could not be opened: %1 could not be started (%2).</translation>
    </message>
    <message>
        <source>ＸＱタイマーのフォルダーを開けませんでした。%1 がシグナル %2 で終了しました。</source>
        <translation>The XQ Timer folder could not be opened: %1 was ended by signal %2.</translation>
    </message>
    <message>
        <source>ＸＱタイマーのフォルダーを開けませんでした。%1 がエラーで終了しました（終了コード %2）。</source>
        <translation>The XQ Timer folder could not be opened: %1 failed with exit code %2.</translation>
    </message>
</context>
</TS>
