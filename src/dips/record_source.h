// SPDX-License-Identifier: MIT
// The record as kav-import reads it, for the rest of kav-dips: the one file
// of the program that speaks to the importer. It reads the whole record with
// kav-import's layout, column and time-stamp options (their words and
// checks are kav-import's own), and gives the series text kav-import writes
// for a window of it, which kav's reader then reads.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav::import {
struct ImportOptions;
struct WindowSeries;
}  // namespace kav::import

namespace kav::dips {

// kav-import's options of layout and time stamps, as given.
class LayoutOptions {
 public:
  LayoutOptions();
  ~LayoutOptions();
  LayoutOptions(const LayoutOptions&);
  LayoutOptions& operator=(const LayoutOptions&);

  // Takes the options kav-import's table of options filled, with
  // kav-import's defaults (each window offset where single precision would
  // not keep its t).
  void take(const import::ImportOptions& options);

  struct Values;
  const Values& values() const { return *values_; }

 private:
  std::unique_ptr<Values> values_;
};

class Record {
 public:
  Record();
  ~Record();
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  // Reads the record; the problem as kav-import states it
  // ("FILE:LINE:COLUMN: message"), if any.
  std::optional<std::string> read(const std::string& path, const LayoutOptions& options);

  std::size_t size() const { return t_.size(); }
  const std::vector<double>& t() const { return t_; }
  const std::vector<float>& x() const { return x_; }
  std::string_view t_text(std::size_t row) const;  // as the table writes it
  int line(std::size_t row) const;
  bool time_stamps() const;
  std::string_view time_origin() const;

  // The series of a window: rows first..last, every `every`-th, widened to
  // every row of equal t at either end (as --range T1:T2 takes them).
  struct Window {
    std::size_t first = 0, last = 0, every = 1;
    std::string text;    // the series file kav-import writes
    std::string offset;  // subtracted from t, as written; empty: none
    double offset_value = 0.0;
    std::optional<std::string> problem;
  };
  void window(std::size_t first, std::size_t last, std::size_t every, const LayoutOptions& options,
              Window& window) const;

 private:
  struct Rows;
  std::unique_ptr<Rows> rows_;
  std::vector<double> t_;
  std::vector<float> x_;
  mutable std::unique_ptr<import::WindowSeries> series_;  // working room of window()
};

// A time of a window's series written absolute: the shortest text of the
// float plus the offset, added exactly in decimal ("142.25" and
// "1700000000" give "1700000142.25").
std::string absolute_time_text(float value, std::string_view offset);

}  // namespace kav::dips
