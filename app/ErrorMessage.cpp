/*
 * Turns an exception into a text in the program's language by its dynamic type; one of no type
 * known here gives its what() text untranslated.
 */
#include "app/ErrorMessage.h"

#include "engine/ClockValues.h"
#include "settings/IniFile.h"

#include <QCoreApplication>

QString ErrorMessage(const std::exception &error)
{
    if (const auto *refused = dynamic_cast<const EIniFileException *>(&error))
        return QCoreApplication::translate("IniFile", WriteRefusedText)
            .arg(QString::fromStdString(refused->fileName()));
    if (dynamic_cast<const EConvertError *>(&error))
        return QCoreApplication::translate("ClockValues", error.what());
    return QString::fromUtf8(error.what());
}
