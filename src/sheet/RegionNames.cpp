/*
 * Maps a region number to its name by bounds-checked lookup in a constant table.
 */
#include "sheet/RegionNames.h"

namespace sheet {

namespace {

// The position is the region number, so 17 is "Daggerfall". Dropping a name still compiles: the
// later names shift down by one and the last entry becomes an empty view.
constexpr std::string_view kRegionNames[kRegionCount] = {
    "Alik'r Desert",
    "Dragontail Mountains",
    "Glenpoint Foothills",
    "Daggerfall Bluffs",
    "Yeorth Burrowland",
    "Dwynnen",
    "Ravennian Forrest",
    "Devilrock",
    "Malekna Forest",
    "Isles of Balifiera",
    "Bantha",
    "Dak'fron",
    "Islands of the West Illiac Bay",
    "Tamarilyn Point",
    "Lainlyn Cliffs",
    "Bjoulsae River",
    "Wrothgarian Mountains",
    "Daggerfall",
    "Glenpoint",
    "Betony",
    "Sentinel",
    "Anticlere",
    "Lainlyn",
    "Wayrest",
    "Gen Tem Highrock Village",
    "Gen Rai Hammerfell Village",
    "Orsinium",
    "Skeffington Wood",
    "Hammerfell Bay Coast",
    "Hammerfell Sea Coast",
    "Highrock Bay Coast",
    "Highrock Sea Coast",
    "Northmoor",
    "Menevia",
    "Alcaire",
    "Koegria",
    "Bhoraine",
    "Kambria",
    "Phrygia",
    "Urvaius",
    "Ykalon",
    "Daenia",
    "Shalgora",
    "Abidon-gora",
    "Kairou",
    "Pothago",
    "Myrkwasa",
    "Ayasofya",
    "Tigonus",
    "Kozanset",
    "Satakallam",
    "Totambu",
    "Mournoth",
    "Ephesus",
    "Santaki",
    "Antiphyllos",
    "Bergama",
    "Gavaudon",
    "Tulune",
    "Glenumbra Moors",
    "Ilessen Hills",
    "Cybiades",
};

}  // namespace

// The views point at string literals and stay valid for the whole run. A negative number converted
// to size_t becomes huge and yields the empty name.
std::string_view regionName(std::size_t region) {
  return region < kRegionCount ? kRegionNames[region] : std::string_view();
}

}  // namespace sheet
