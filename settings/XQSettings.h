#pragma once

#include "engine/StoredTimes.h"

#include <cstdint>
#include <optional>
#include <string>

// The alarm dialog's remembered outer geometry; a height of 0 or less means none.
struct DialogGeometry
{
    std::int32_t MTop = 50;
    std::int32_t MLeft = 50;
    std::int32_t MHeight = 0;
    std::int32_t MWidth = 0;
};

// The main window's rectangle in its normal (not minimised) state.
struct NormalRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The main window, as the load and the save see it (outer sizes).
class SettingsHost
{
public:
    virtual ~SettingsHost() = default;
    virtual std::int32_t width() const = 0;
    virtual std::int32_t height() const = 0;
    virtual std::int32_t minWidth() const = 0;
    virtual std::int32_t maxWidth() const = 0;
    virtual std::int32_t minHeight() const = 0;
    virtual std::int32_t maxHeight() const = 0;
    virtual void setWidth(std::int32_t) = 0;
    virtual void setHeight(std::int32_t) = 0;
    virtual void setLeft(std::int32_t) = 0;
    virtual void setTop(std::int32_t) = 0;
    virtual void placeInWorkArea() = 0; // load step 5: measure the work area and WndPlace
    virtual bool jikokuChecked() const = 0;
    virtual void setJikokuChecked(bool) = 0;
    virtual NormalRect normalRect() const = 0; // the restored rectangle, for the save
};

// The main window's stored size as the file holds it, when it holds a number, so that the window
// can judge it again once its frame is known.
struct StartGeometry
{
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
};

// dPath + "/XQTM.ini", with exactly one "/" put in ("/" gives "//XQTM.ini").
std::string SettingsFileName(const std::string &dPath);

// Reads the fifteen keys into the window and the stored values. Missing or unreadable values give
// the defaults; nothing throws.
StartGeometry LoadSettings(const std::string &fileName,
                           SettingsHost &host,
                           StoredTimes &times,
                           DialogGeometry &dialog);

// Writes the fifteen keys in their order. Skips silently when dPath is not an existing folder;
// throws EIniFileException from the refused key on, the keys before it staying written.
void SaveSettings(const std::string &dPath,
                  const SettingsHost &host,
                  const StoredTimes &times,
                  const DialogGeometry &dialog);
