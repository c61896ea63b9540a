// SPDX-License-Identifier: MIT
#include "output/report_layout.h"

#include <string_view>

#include "output/free_format.h"
#include "output/program_texts.h"

namespace kav {
namespace {

// The record adds its own blank in front, so this rule is printed after two blanks and the box
// rules after one.
constexpr std::string_view SECTION_RULE = " -----------------------------------------------";
// Has to match the 50 characters asserted for REPORT_SUBTITLE, or the edges of the box do not line
// up.
constexpr std::string_view BOX_RULE = "*================================================*";
constexpr std::string_view RESULTS_RULE = "*===========================================*";

void text(RecordDestination& destination, std::string_view line) {
  write_text_record(destination, line);
}

// A labelled value: the label text, then the value after its separator.
void labelled_real(RecordDestination& destination, std::string_view label, float value) {
  OutputLine line;
  begin_output_record(line, destination);
  write_text_item(line, label.data(), static_cast<int>(label.size()));
  // The value is sure to stay on the label's line only up to a label of 61 characters: 1 + 61 + 18
  // fills the 80 columns.
  write_real_item(line, value);
  end_output_record(line);
}

void labelled_integer(RecordDestination& destination, std::string_view label, std::int32_t value) {
  OutputLine line;
  begin_output_record(line, destination);
  write_text_item(line, label.data(), static_cast<int>(label.size()));
  // The longest label used here has 36 characters, which gives 1 + 36 + 13 = 50 columns.
  write_integer_item(line, value);
  end_output_record(line);
}

void header_box(RecordDestination& report) {
  text(report, " ");
  text(report, BOX_RULE);
  text(report, "|                   K. A. V.                     |");
  text(report, "|       KAV                                      |");
  text(report, REPORT_SUBTITLE);
  text(report, REPORT_CREDIT);
  text(report, "|                                                |");
  text(report, BOX_RULE);
  text(report, " ");
}

void series_table(RecordDestination& report, const AnalysisData& data) {
  text(report, SECTION_RULE);
  text(report, "      ***   Original Time Series  x(t)   ***");
  text(report, SECTION_RULE);
  text(report, " ");
  text(report, "          Point        t                 x(t)");
  text(report, " ");
  // Points are numbered from 1; with none, only the headings appear. A row with both reals in
  // fixed form takes 1 + 13 + 18 + 18 = 50 columns. A real in exponent form is three characters
  // shorter and moves what follows to the left.
  for (std::int32_t i = 1; i <= data.point_count; ++i) {
    OutputLine line;
    begin_output_record(line, report);
    write_integer_item(line, i);
    write_real_item(line, data.series_t(i));
    write_real_item(line, data.series_x(i));
    end_output_record(line);
  }
  text(report, " ");
  text(report, " ");
}

void level_set_table(RecordDestination& report, const AnalysisData& data) {
  text(report, SECTION_RULE);
  text(report, " * Extrema of the k-th Level-Set and Centroids *");
  text(report, SECTION_RULE);
  text(report, " ");
  text(report, "     y1(S)          y2(S)             Sv(y)            T(.5,k)");
  text(report, " ");
  // Four fixed fields end at column 1 + 4 * 18 = 73, so a level stays on one line; a fifth fixed
  // field would wrap.
  for (std::int32_t k = 1; k <= data.level_count; ++k) {
    OutputLine line;
    begin_output_record(line, report);
    write_real_item(line, data.level_y1(k));
    write_real_item(line, data.level_y2(k));
    write_real_item(line, data.level_s(k));
    write_real_item(line, data.level_centroid(k));
    end_output_record(line);
  }
}

void symmetric_solution(RecordDestination& report, const AnalysisData& data) {
  const CentroidResults& centroids = data.centroids;
  text(report, " ");
  text(report, "---- Solution Obtained Forcing Symmetry (t=.5) ----");
  text(report, " ");
  labelled_real(report, "Optimum under Symmetry :  To(.5)= ", centroids.extremum_sym);
  labelled_real(report, "Computed Error :         |e(To)|= ", centroids.error_sym);
  text(report, " ");
  labelled_real(report, "Centroid Variance :  Var{To(.5)}= ", centroids.variance_sym);
  // The r.m.s. is held in the analysis data itself, the other values of this section in its
  // centroid results.
  labelled_real(report, "Centroids r.m.s.:              s= ", data.rms_sym);
  labelled_real(report, "Differential Entropy        H(c)= ", centroids.entropy_sym);
  text(report, "---------------------------------------------------");
  text(report, " ");
}

void restored_signal_table(RecordDestination& report, const AnalysisData& data) {
  text(report, " ");
  text(report, SECTION_RULE);
  text(report, " * Signal Restored by the Centroids Method  *");
  text(report, SECTION_RULE);
  text(report, " ");
  text(report, "      y(S)               S(y)");
  text(report, " ");
  // The header's total of 3 * level_count lines relies on restored_count being twice level_count,
  // since level_set_table adds one line per level.
  for (std::int32_t j = 1; j <= data.restored_count; ++j) {
    OutputLine line;
    begin_output_record(line, report);
    write_real_item(line, data.restored_y(j));
    write_real_item(line, data.restored_s(j));
    end_output_record(line);
  }
}

// The final results, shared by the report and the console summary.
void final_results(RecordDestination& destination, const AnalysisData& data) {
  // The block begins and ends with a rule, leaving the blank lines around it to each caller.
  const CentroidResults& centroids = data.centroids;
  text(destination, RESULTS_RULE);
  text(destination, "| KAV * FINAL RESULTS OF THE OPTIMIZATION   |");
  text(destination, RESULTS_RULE);
  text(destination, "  ");
  labelled_integer(destination, "Number of Data Points:           N= ", data.point_count);
  labelled_real(destination, "Optimal Parameter:            t(*)= ", centroids.t_opt);
  labelled_real(destination, "Minimum Centroid Variance: Var(Cm)= ", centroids.variance_opt);
  labelled_real(destination, "Centroids r.m.s.:                s= ", data.rms_opt);
  labelled_real(destination, "Entropy of the Centroids     H(Cm)= ", centroids.entropy_opt);
  labelled_real(destination, "Noise Propagation Function q(Nr,t)= ", centroids.noise_propagation);
  labelled_real(destination, "Signal to Noise Ratio          SNR= ", data.snr);
  text(destination, "--------------------------------------------");
  text(destination, "  ");
  labelled_real(destination, "Optimal Extremum Point:    To=", centroids.extremum_opt);
  labelled_real(destination, "Computed Error:       |e(To)|=", centroids.error_opt);
  text(destination, "  ");
  text(destination, "============================================= ");
}

}  // namespace

// The sections give 9 + 8 + 6 + 11 + 7 fixed lines, final_results 17 and the two blank records
// here 2, together the 60 of the header. Adding or dropping a text call changes that total.
void write_report_records(RecordDestination& report, const AnalysisData& data) {
  header_box(report);
  series_table(report, data);
  level_set_table(report, data);
  symmetric_solution(report, data);
  restored_signal_table(report, data);
  text(report, "  ");
  final_results(report, data);
  text(report, " ");
  // FileRecords writes its block out only when the next line might not fit, so the last lines
  // reach the output through this call.
  report.flush_lines();
}

void write_summary_records(RecordDestination& console, const AnalysisData& data) {
  text(console, " ");
  final_results(console, data);
  text(console, " ");
  text(console, " ");
  // Does nothing for a destination that keeps the base flush_lines.
  console.flush_lines();
}

}  // namespace kav
