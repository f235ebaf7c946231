// Explains how vorrel's table expansion and picture embedding see a template, by asking them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/check/diagnosis/template_markers.h"
#include "report/check/result/check_result.h"
#include "report/rules/picture_cut.h"
#include "report/rules/table_layout.h"

namespace report::check {

// The layout search of the table expansion for one name, in plain words with places: a list of
// that one table.
TableList CheckTable(std::string_view text, std::string_view name, const Places& places);

// The same for a layout already searched for, with the text's markers (ListMarkers), added to
// tables.
void CheckTable(std::string_view text, std::string_view name, const TableLayout& layout, const Places& places,
                const MarkerList& markers, TableList& tables);

// Why the layout search stopped, in a few words without places; empty when it did not.
std::string FailedStep(const TableLayout& layout, std::string_view name);

// What is wrong with one stretch that a picture replaces: text or a paragraph end that goes
// with the marker, braces of other groups, later markers whose cut begins inside it. Empty when
// the picture takes the place of the marker's own run and nothing else.
std::vector<Remark> PictureCutProblems(std::string_view text, std::string_view name, const PictureStretch& stretch,
                                       const Places& places);

// What the picture embedding would replace for one name, and the markers it would leave, added
// to pictures; occurrences are where its marker stands (FindLayoutMarkers).
void CheckPicture(std::string_view text, std::string_view name, const Places& places,
                  std::span<const int32_t> occurrences, PictureList& pictures);

// One check per table name and per picture name among the markers, in order of appearance.
TableList CheckTables(std::string_view text, const MarkerList& markers, const Places& places);
PictureList CheckPictures(std::string_view text, const MarkerList& markers, const Places& places);
// The same with the markers as FindMarkers lists them.
TableList CheckTables(std::string_view text, const std::vector<FoundMarker>& markers, const Places& places);

}  // namespace report::check
