#include "app/ErrorText.h"

#include "engine/ConvertError.h"
#include "settings/IniFile.h"
#include "text/ShownName.h"

#include <QCoreApplication>

QString ErrorText(const std::exception &error)
{
    if (const auto *refused = dynamic_cast<const EIniFileException *>(&error))
        return QCoreApplication::translate("IniFile", WriteRefusedText)
            .arg(QString::fromStdString(ShownName(refused->fileName())));
    if (dynamic_cast<const EConvertError *>(&error))
        return QCoreApplication::translate("ConvertError", error.what());
    return QString::fromUtf8(error.what());
}
