// SPDX-License-Identifier: MIT
#include "dips/dip_picture.h"

#include <cmath>
#include <cstring>

#include "common/capacity.h"
#include "common/file_identity.h"
#include "common/whole_file_output.h"
#include "dips/dip_cycles.h"
#include "dips/record_source.h"
#include "engine/dips_picture.h"
#include "engine/engine.h"

namespace kav::dips {
namespace {

engine::DipMarkClass mark_class(DepthClass depth_class) {
  switch (depth_class) {
    case DepthClass::deep:
      return engine::DipMarkClass::deep;
    case DepthClass::shallow:
      return engine::DipMarkClass::shallow;
    case DepthClass::none:
      break;
  }
  return engine::DipMarkClass::none;
}

}  // namespace

std::optional<std::string> write_dips_picture(const std::string& path, const std::string& record_name,
                                              const struct stat& record_info, const Record& record,
                                              const DipsResult& result) {
  engine::DipsPicture drawing;
  drawing.title = record_name;
  drawing.t = record.t();
  drawing.x = record.x();
  for (std::size_t k = 0; k < result.rows.size(); ++k) {
    const DipRow& row = result.rows[k];
    engine::DipMark mark;
    const bool windowed = !row.t_from.empty();
    mark.from = record.t()[windowed ? result.firsts[k] : result.bottoms[k]];
    mark.to = record.t()[windowed ? result.lasts[k] : result.bottoms[k]];
    mark.timed = !std::isnan(result.times[k]);
    mark.time = mark.timed ? result.times[k] : 0.0;
    mark.mark_class = mark_class(row.depth_class);
    drawing.dips.push_back(mark);
    if (row.residual && row.cycle) {
      const double sigma = std::isnan(result.sigmas[k]) ? 0.0 : result.sigmas[k];
      drawing.residuals.push_back({*row.cycle, *row.residual, sigma, mark.mark_class});
    }
  }
  const std::string fit_line = result.fit.fitted ? fit_summary(result.fit) : std::string();
  drawing.fit_line = fit_line;
  static char buffer[OUTPUT_BUFFER_SIZE];
  try {
    WholeFile file(buffer);
    file.open(path, path, FileIdentity::of(record_info));
    WholeFileOutput output(file);
    engine::write_dips_picture(output, drawing);
    file.commit();
  } catch (const RunFailure& failure) {
    return std::string(engine::failure_parts(failure).class_text) + " error (Error Code " +
           std::to_string(failure.code()) + "); nothing written";
  } catch (const engine::SvgFormatError& error) {
    return std::string(std::strerror(error.error_number)) + "; nothing written";
  }
  return std::nullopt;
}

}  // namespace kav::dips
