#include "report/settings_texts.h"

#include <strings.h>

namespace report {

namespace {

template <typename T, typename Set>
std::string take(const Parsed<T>& parsed, Set set)
{
    if (!parsed)
        return parsed.error;
    set(*parsed.value);
    return {};
}

} // namespace

std::vector<SettingText> settingsTexts(const ReportSettings& s)
{
    return {{"Limits", "CO2 limits (ppm)", limitsText(s.limitsPpm)},
            {"OutdoorCO2", "Outdoor CO2 (ppm)", numberText(s.outdoorPpm)},
            {"TemperatureBand", "Temperature band (\u00B0C)", bandText(s.temperatureC)},
            {"HumidityBand", "Humidity band (%RH)", bandText(s.humidityPct)},
            {"Occupied", "Occupied hours", s.occupied.text()},
            {"ClosedDays", "Closed days", s.closed.text()},
            {"Profile", "Profile (general, school)", profileText(s.profile)},
            {"Ventilation", "Ventilation (natural, mechanical)", ventilationText(s.ventilation)},
            {"DailyTable", "Daily table (failing, all)", s.allDays ? "all" : "failing"},
            {"RoomVolume", "Room volume (m\u00B3, empty: not known)", knownText(s.roomVolumeM3)},
            {"DesignOccupancy", "Design occupancy (persons, empty: not known)", knownText(s.designOccupancy)}};
}

std::string applySettingText(ReportSettings& s, const std::string& key, const std::string& text)
{
    const auto is = [&key](const char* name) { return strcasecmp(key.c_str(), name) == 0; };
    if (is("Limits"))
        return take(parseLimits(text), [&s](const std::vector<double>& v) { s.limitsPpm = v; });
    if (is("OutdoorCO2"))
        return take(parseOutdoorLevel(text), [&s](double v) { s.outdoorPpm = v; });
    if (is("TemperatureBand"))
        return take(parseBand(text), [&s](const Band& v) { s.temperatureC = v; });
    if (is("HumidityBand"))
        return take(parseBand(text), [&s](const Band& v) { s.humidityPct = v; });
    if (is("Occupied"))
        return take(OccupiedHours::parse(text), [&s](const OccupiedHours& v) { s.occupied = v; });
    if (is("ClosedDays"))
        return take(ClosedDays::parse(text), [&s](const ClosedDays& v) { s.closed = v; });
    if (is("Profile"))
        return take(parseProfile(text), [&s](ReportSettings::Profile v) { s.profile = v; });
    if (is("Ventilation"))
        return take(parseVentilation(text), [&s](ReportSettings::Ventilation v) { s.ventilation = v; });
    if (is("DailyTable")) {
        const bool all = strcasecmp(text.c_str(), "all") == 0;
        if (!all && strcasecmp(text.c_str(), "failing") != 0)
            return "daily table: \"" + text + "\" is not failing or all";
        s.allDays = all;
        return {};
    }
    if (is("RoomVolume"))
        return take(parseRoomVolume(text), [&s](double v) { s.roomVolumeM3 = v; });
    if (is("DesignOccupancy"))
        return take(parseDesignOccupancy(text), [&s](int v) { s.designOccupancy = v; });
    return "no setting " + key;
}

} // namespace report
