// SPDX-License-Identifier: MIT
#include "import/input_format.h"

#include <algorithm>
#include <cstddef>

namespace kav::import {

namespace {

constexpr std::string_view SAVE_AS_CSV = "save it as CSV (in the spreadsheet: Save As, CSV) and read that";

bool has_at(std::string_view bytes, std::size_t offset, std::string_view magic) {
  return bytes.size() >= offset + magic.size() && bytes.substr(offset, magic.size()) == magic;
}

bool has_byte_below_tab(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 9;
  });
}

// A zip archive's kind, by what it holds: an OpenDocument file names its
// type in the stored entry "mimetype" that comes first, an Office Open XML
// file holds its parts under a folder of the application's name.
KnownFormat zip_format(std::string_view bytes) {
  constexpr std::string_view ODF_TYPE = "mimetypeapplication/vnd.oasis.opendocument.";
  if (has_at(bytes, 30, ODF_TYPE)) {
    const std::string_view kind = bytes.substr(30 + ODF_TYPE.size());
    if (kind.substr(0, 11) == "spreadsheet") return {"an ods spreadsheet (OpenDocument)", SAVE_AS_CSV};
    return {"an OpenDocument file (zipped XML)",
            "copy the table into a spreadsheet, save it as CSV and read that"};
  }
  if (bytes.find("xl/workbook.") != std::string_view::npos)
    return {"an xlsx workbook (zipped XML)", SAVE_AS_CSV};
  if (bytes.find("word/document.xml") != std::string_view::npos) {
    return {"a docx document (zipped XML)",
            "copy the table into a spreadsheet, save it as CSV and read that"};
  }
  return {"a zip archive", "extract the table from it (unzip FILE) and read that"};
}

struct Magic {
  std::size_t offset;
  std::string_view bytes;
  KnownFormat format;
};

constexpr std::string_view DECOMPRESS = "decompress it first and read the table it holds";
constexpr std::string_view EXPORT_DATA = "export the data as a CSV table from the program that made it";

// Magic long or odd enough that no text table starts with it.
constexpr Magic MAGICS[] = {
    {0, "%PDF-", {"a PDF document", EXPORT_DATA}},
    {0, "\x89PNG\r\n\x1A\n", {"a PNG image", EXPORT_DATA}},
    {0, "\xFF\xD8\xFF", {"a JPEG image", EXPORT_DATA}},
    {0, "GIF87a", {"a GIF image", EXPORT_DATA}},
    {0, "GIF89a", {"a GIF image", EXPORT_DATA}},
    {0, std::string_view("II*\0", 4), {"a TIFF image", EXPORT_DATA}},
    {0, std::string_view("MM\0*", 4), {"a TIFF image", EXPORT_DATA}},
    {0,
     "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1",
     {"an xls workbook or another Office 97-2003 document", SAVE_AS_CSV}},
    {0,
     "\x89HDF\r\n\x1A\n",
     {"an HDF5 file (netCDF-4 and MATLAB 7.3 files are HDF5 too)",
      "write the two columns out as CSV (h5dump --csv, or h5py and numpy.savetxt) and read that"}},
    // HDF5 after a user block, as MATLAB 7.3 writes it.
    {512,
     "\x89HDF\r\n\x1A\n",
     {"an HDF5 file (netCDF-4 and MATLAB 7.3 files are HDF5 too)",
      "write the two columns out as CSV (h5dump --csv, or h5py and numpy.savetxt) and read that"}},
    {0, "CDF\x01", {"a netCDF file", "write the two variables out as CSV (ncdump, or xarray) and read that"}},
    {0, "CDF\x02", {"a netCDF file", "write the two variables out as CSV (ncdump, or xarray) and read that"}},
    {0, "CDF\x05", {"a netCDF file", "write the two variables out as CSV (ncdump, or xarray) and read that"}},
    {0,
     std::string_view("SQLite format 3\0", 16),
     {"an SQLite database",
      "export the table as CSV (sqlite3 -csv -header FILE 'SELECT ...') and read that"}},
    {0,
     std::string_view("\xFD"
                      "7zXZ\0",
                      6),
     {"an xz-compressed file", DECOMPRESS}},
    {0, "7z\xBC\xAF\x27\x1C", {"a 7z archive", "extract the table from it (7z x FILE) and read that"}},
    {0, "\x28\xB5\x2F\xFD", {"a zstd-compressed file", DECOMPRESS}},
    {0, "\x93NUMPY", {"a NumPy array file (.npy)", "write it out as text (numpy.savetxt) and read that"}},
    {0,
     "SIMPLE  =                    T",
     {"a FITS file", "write the table out as CSV (astropy: Table.read, then .write(..., format='csv'))"}},
    {257,
     std::string_view("ustar", 5),
     {"a tar archive", "extract the table from it (tar -xf FILE) and read that"}},
};

}  // namespace

std::optional<KnownFormat> known_binary_format(std::string_view bytes) {
  for (const Magic& magic : MAGICS) {
    if (has_at(bytes, magic.offset, magic.bytes)) return magic.format;
  }
  // A zip archive: a local file header, or the end record of an empty one.
  if (has_at(bytes, 0, "PK\x03\x04") || has_at(bytes, 0, "PK\x05\x06") || has_at(bytes, 0, "PK\x07\x08")) {
    return zip_format(bytes);
  }
  // gzip, where it is not read: inside another, or of a method not deflate.
  if (has_at(bytes, 0, "\x1F\x8B")) {
    return KnownFormat{
        has_at(bytes, 2, "\x08") ? "a gzip file" : "a gzip file of an unknown compression method",
        DECOMPRESS};
  }
  // bzip2: "BZh", the block size 1 to 9, and the magic of its first block
  // (the digits of pi) or of its end (the square root of pi).
  if (has_at(bytes, 0, "BZh") && bytes.size() >= 10 && bytes[3] >= '1' && bytes[3] <= '9' &&
      (has_at(bytes, 4, "\x31\x41\x59\x26\x53\x59") || has_at(bytes, 4, "\x17\x72\x45\x38\x50\x90"))) {
    return KnownFormat{"a bzip2-compressed file", DECOMPRESS};
  }
  // A BMP image: "BM", the file's size, then reserved bytes that are zero.
  if (has_at(bytes, 0, "BM") && has_at(bytes, 6, std::string_view("\0\0\0\0", 4))) {
    return KnownFormat{"a BMP image", EXPORT_DATA};
  }
  // A MATLAB 5 MAT-file: a text header of 116 bytes, then the version and
  // the byte order ("IM" or "MI") at bytes 126 and 127.
  if (has_at(bytes, 0, "MATLAB 5.0 MAT-file") && bytes.size() >= 128 &&
      (has_at(bytes, 126, "IM") || has_at(bytes, 126, "MI")) && has_byte_below_tab(bytes.substr(116, 10))) {
    return KnownFormat{"a MATLAB MAT-file",
                       "write the two columns out as CSV (writematrix or writetable in MATLAB, or "
                       "scipy.io.loadmat and numpy.savetxt) and read that"};
  }
  // Parquet starts and ends with "PAR1".
  if (has_at(bytes, 0, "PAR1") && bytes.size() >= 12 && bytes.substr(bytes.size() - 4) == "PAR1") {
    return KnownFormat{"a Parquet file",
                       "write it out as CSV (pandas: read_parquet, then to_csv) and read that"};
  }
  return std::nullopt;
}

bool nul_bytes_alternate(std::string_view bytes) {
  const std::size_t pairs = std::min<std::size_t>(bytes.size(), 4096) / 2;
  if (pairs == 0) return false;
  std::size_t even = 0, odd = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    even += bytes[2 * i] == '\0' ? 1u : 0u;
    odd += bytes[2 * i + 1] == '\0' ? 1u : 0u;
  }
  const auto mostly = [pairs](std::size_t count) { return 4 * count >= 3 * pairs; };
  return (mostly(even) && odd == 0) || (mostly(odd) && even == 0);
}

}  // namespace kav::import
