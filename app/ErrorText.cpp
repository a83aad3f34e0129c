/*
 * Turns an exception into a text to show, choosing the catalog context by its dynamic type; an
 * error of no type known here shows its what() text untranslated.
 */
#include "app/ErrorText.h"

#include "engine/ConvertError.h"
#include "settings/FilesFolder.h"
#include "settings/IniFile.h"
#include "text/ShownName.h"

#include <QCoreApplication>

QString ErrorText(const std::exception &error)
{
    if (const auto *refused = dynamic_cast<const EIniFileException *>(&error))
        return QCoreApplication::translate("IniFile", WriteRefusedText)
            .arg(QString::fromStdString(ShownName(refused->fileName())));
    // The system's reason is in the locale's encoding, unlike the folder's name, so the two are
    // decoded differently.
    if (const auto *folder = dynamic_cast<const EFolderError *>(&error))
        return QCoreApplication::translate("FilesFolder", FolderErrorText)
            .arg(QString::fromStdString(ShownName(folder->folder())),
                 QString::fromLocal8Bit(folder->reason()));
    // what() is itself the catalog key; a text without an entry comes back unchanged.
    if (dynamic_cast<const EConvertError *>(&error))
        return QCoreApplication::translate("ConvertError", error.what());
    return QString::fromUtf8(error.what());
}
