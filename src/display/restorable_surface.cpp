// The restorable-surface registry and the DIB and BMP uploads. BMP file images and decoded
// pictures are outside data: they are read through a bounded reader and checked before any
// pixel is copied, and every copy is cut to the surface.
#include "display/restorable_surface.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archive/source.h"
#include "base/exception.h"
#include "display/dc_copy.h"
#include "draw/picture_decoders.h"
#include "platform/byte_reader.h"
#include "platform/files.h"

// Turns pictures into display surfaces and refills those surfaces after a loss. File images,
// decoded PNGs and DIBs in memory are first reduced to a DibPicture, a header plus pointers into
// bytes owned elsewhere. CopyPicture then compares the picture's depth with the surface's and
// chooses a locked row copy or a copy through a drawing context. surface_restore runs registry
// records through the same path: the first call makes the surface, later calls overwrite its
// pixels. A record holds only pointers to its source and name, so what they point to must last as
// long as the record is in use.
RestorableSurface g_surface_registry[kSurfaceRegistrySize];

namespace {

// Bounds both sides, so the largest picture is 16384 rows of 16384 * 4 bytes, 1 GiB, and the size
// products below stay well within 64 bits.
constexpr int32_t kMaxPictureSide = 16384;
// 256 MiB, the limit handed to ReadWholeFile; it applies to pictures loaded by path, not to source
// entries or DIBs in memory.
constexpr uint64_t kMaxPictureFile = uint64_t(1) << 28;

// A picture ready to copy: the header, its colour table and its rows.
struct DibPicture {
  plat::BitmapInfoHeader header;
  // Borrowed like pixels below: the file buffer, DibBlock or caller's DIB must outlive the
  // DibPicture.
  const uint8_t* colors = nullptr;  // RgbQuad entries
  int32_t color_count = 0;
  const uint8_t* pixels = nullptr;

  // A negative height marks a picture stored top row first. HeaderUsable has to pass before this
  // is called, since it rules out a height that cannot be negated.
  int32_t rows() const { return header.height < 0 ? -header.height : header.height; }
  int64_t row_size() const { return DibRowSize(header.width, header.bit_count); }
  // The top row and the step to the row below it.
  const uint8_t* top() const { return header.height > 0 ? pixels + (rows() - 1) * row_size() : pixels; }
  // Bottom-up pictures are walked backwards: with 4 rows of 12 bytes, top() is pixels + 36 and the
  // step is -12.
  int64_t step() const { return header.height > 0 ? -row_size() : row_size(); }
};

// Colour entries the header announces (bit-field masks count as three).
int32_t ColorEntries(const plat::BitmapInfoHeader& h) {
  if (h.compression == 3) return 3;
  // A clr_used of 0 means the full table for the depth, so 4 bits give 1 << 4 = 16 entries; a
  // count above 256 is cut to 256.
  if (h.bit_count <= 8) return h.clr_used ? int32_t(std::min<uint32_t>(h.clr_used, 256)) : 1 << h.bit_count;
  // Deeper pictures need no table, but one may still be announced and then has to be skipped to
  // find the rows.
  return int32_t(std::min<uint32_t>(h.clr_used, 256));
}

// The gate before any size is computed: row_size, rows and the row copies rely on the positive
// width, the bounded sides and the known depths checked here.
bool HeaderUsable(const plat::BitmapInfoHeader& h) {
  // Widened before the negation, because the lowest 32-bit height has no positive 32-bit
  // counterpart.
  int64_t rows = h.height < 0 ? -int64_t(h.height) : h.height;
  bool depth = h.bit_count == 1 || h.bit_count == 4 || h.bit_count == 8 || h.bit_count == 16 || h.bit_count == 24 ||
               h.bit_count == 32;
  // Only uncompressed rows pass, or bit-field ones at 16 and 32 bits; run-length pictures are
  // refused because the copies step by a fixed row size.
  bool compression = h.compression == 0 || (h.compression == 3 && (h.bit_count == 16 || h.bit_count == 32));
  return h.size >= 40 && h.width > 0 && h.width <= kMaxPictureSide && rows > 0 && rows <= kMaxPictureSide && depth &&
         compression && h.clr_used <= 256;
}

// The reads follow the 40-byte header's layout, so their order must not change. A short input is
// not noticed here; the caller checks ok() once afterwards.
plat::BitmapInfoHeader ReadHeader(plat::ByteReader& r) {
  plat::BitmapInfoHeader h;
  h.size = r.U32();
  h.width = r.I32();
  h.height = r.I32();
  h.planes = r.U16();
  h.bit_count = r.U16();
  h.compression = r.U32();
  h.size_image = r.U32();
  h.x_pels_per_meter = r.I32();
  h.y_pels_per_meter = r.I32();
  h.clr_used = r.U32();
  h.clr_important = r.U32();
  return h;
}

// A packed DIB (header, colour table, rows) of size bytes at data; header_offset is where the
// header starts and pixel_offset, when not 0, where the rows start.
std::optional<DibPicture> ParsePicture(const uint8_t* data, size_t size, uint64_t header_offset,
                                       uint64_t pixel_offset) {
  if (!data) return std::nullopt;
  plat::ByteReader r(data, size);
  if (!r.Seek(header_offset)) return std::nullopt;
  DibPicture p;
  p.header = ReadHeader(r);
  if (!r.ok() || !HeaderUsable(p.header)) return std::nullopt;
  // Masks inside the header end with it; any other entries follow it.
  const bool inside = plat::DibMasksInHeader(p.header);
  // Offsets are kept in 64 bits, so a huge header size taken from the input cannot wrap around
  // before it is compared with size.
  uint64_t colors = header_offset + (inside ? plat::kHeaderMasksOffset : p.header.size);
  p.color_count = ColorEntries(p.header);
  // For an 8-bit BMP with a 40-byte header at 14 and a full table, colors is 54 and table_end is
  // 54 + 256 * 4 = 1078.
  uint64_t table_end = inside ? header_offset + p.header.size : colors + uint64_t(p.color_count) * 4;
  // A missing offset, or one that points into the header or table, falls back to the first byte
  // behind the table.
  if (pixel_offset == 0 || pixel_offset < table_end) pixel_offset = table_end;
  uint64_t need = uint64_t(p.row_size()) * uint64_t(p.rows());
  // pixel_offset is compared with size before the subtraction, which would otherwise wrap to a
  // huge unsigned value and let the row check pass.
  if (table_end > size || pixel_offset > size || need > size - pixel_offset) return std::nullopt;
  p.colors = data + colors;
  p.pixels = data + pixel_offset;
  return p;
}

// A BMP file image: "BM", the rows' offset at byte 10, the info header at byte 14.
std::optional<DibPicture> ParseBmp(const uint8_t* image, size_t size) {
  plat::ByteReader r(image, size);
  if (r.U8() != 'B' || r.U8() != 'M' || !r.Seek(10)) return std::nullopt;
  uint32_t offset = r.U32();
  if (!r.ok()) return std::nullopt;
  // The rows' offset counts from the start of the file, as ParsePicture's offsets do, so the whole
  // image is passed on and not just the part behind the 14-byte file header.
  return ParsePicture(image, size, 14, offset);
}

// A DIB in the program's own memory: the header is trusted to be followed by its table.
std::optional<DibPicture> MemoryPicture(const plat::BitmapInfoHeader* info, const uint8_t* pixels) {
  if (!info || !HeaderUsable(*info)) return std::nullopt;
  DibPicture p;
  p.header = *info;
  const auto* header = reinterpret_cast<const uint8_t*>(info);
  const bool inside = plat::DibMasksInHeader(*info);
  p.colors = header + (inside ? plat::kHeaderMasksOffset : info->size);
  p.color_count = ColorEntries(*info);
  // Explicit pixels win. Otherwise the rows start behind the header when the masks lie inside it,
  // or behind the table: info + 40 + 1024 for a 40-byte header with 256 colours.
  p.pixels = pixels ? pixels : inside ? header + info->size : p.colors + 4 * p.color_count;
  return p;
}

// Lock, copy the rows the surface can take, unlock; the row copy gets (dest, source, pixels).
template <typename RowCopy>
int32_t CopyRows(plat::DisplaySurface* surface, const DibPicture& p, int32_t bytes_per_pixel, RowCopy copy_row) {
  // A lost surface cannot be locked, so it is restored first; the lock's result then decides
  // whether anything is copied.
  plat::RestoreSurface(surface);
  plat::SurfaceLock lock;
  int32_t r;
  // Retries for as long as the surface is busy; any other result, good or bad, ends the loop.
  while ((r = plat::LockSurface(surface, plat::kLockWriteOnly, &lock)) == plat::kDisplayStillDrawing) {
  }
  if (r != plat::kDisplayOk) return r;
  plat::SurfaceDesc desc;
  plat::GetSurfaceDesc(surface, &desc);
  int32_t rows = std::min(p.rows(), desc.height);
  // The pitch limits the width too: 640 bytes per row at 4 bytes per pixel leave room for 160
  // pixels, whatever the description says.
  int32_t pixels = std::min({p.header.width, desc.width, lock.pitch / bytes_per_pixel});
  const uint8_t* src = p.top();
  uint8_t* dst = lock.bits;
  // Source and destination step separately: the source may run backwards through a bottom-up
  // picture while the surface is filled downwards.
  for (int32_t y = 0; y < rows; ++y, src += p.step(), dst += lock.pitch) copy_row(dst, src, pixels);
  // Must be reached after every successful lock, so a row copy may not throw.
  plat::UnlockSurface(surface);
  return r;
}

int32_t Copy8(plat::DisplaySurface* surface, const DibPicture& p) {
  // Colour indices are copied as they are; how they look depends on the palette in effect for the
  // surface.
  return CopyRows(surface, p, 1, [](uint8_t* d, const uint8_t* s, int32_t n) { std::memcpy(d, s, size_t(n)); });
}

int32_t Copy24To24(plat::DisplaySurface* surface, const DibPicture& p) {
  return CopyRows(surface, p, 3, [](uint8_t* d, const uint8_t* s, int32_t n) { std::memcpy(d, s, size_t(n) * 3); });
}

int32_t Copy24To32(plat::DisplaySurface* surface, const DibPicture& p) {
  return CopyRows(surface, p, 4, [](uint8_t* d, const uint8_t* s, int32_t n) {
    for (int32_t x = 0; x < n; ++x) {
      // Blue, green and red bytes 0x10, 0x20, 0x30 become the word 0x00302010, with the top byte
      // 0.
      uint32_t word = uint32_t(s[3 * x]) | uint32_t(s[3 * x + 1]) << 8 | uint32_t(s[3 * x + 2]) << 16;
      std::memcpy(d + 4 * x, &word, 4);
    }
  });
}

DibBitmap BitmapOf(const DibPicture& p) {
  DibBitmap b;
  b.header = p.header;
  b.colors.resize(size_t(p.color_count));
  // An empty vector may return a null data pointer, which memcpy must not be given.
  if (!b.colors.empty()) std::memcpy(b.colors.data(), p.colors, b.colors.size() * 4);
  // The rows keep their stored order and the header its height sign; CopyBitmapToSurface does the
  // flipping.
  b.bits.assign(p.pixels, p.pixels + p.row_size() * p.rows());
  return b;
}

// The copy that fits the depths: direct for 8 -> 8, 24 -> 32 and 24 -> 24, through a
// bitmap and the surface's drawing context otherwise.
void CopyPicture(plat::DisplaySurface* surface, const DibPicture& p) {
  plat::SurfaceDesc desc;
  plat::GetSurfaceDesc(surface, &desc);
  if (p.header.bit_count == 8 && desc.bits == 8) {
    Copy8(surface, p);
  } else if (p.header.bit_count == 24 && desc.bits == 32) {
    Copy24To32(surface, p);
  } else if (p.header.bit_count == 24 && desc.bits == 24) {
    Copy24To24(surface, p);
  } else {
    DibBitmap bitmap = BitmapOf(p);
    CopyBitmapToSurface(surface, &bitmap, 0, 0, 0, 0);
  }
}

plat::DisplaySurface* CreateFromPicture(plat::DisplayObject* direct_draw, const DibPicture& p, uint32_t caps) {
  plat::SurfaceRequest request;
  // No pixel format is requested, so the surface's depth is not known here and CopyPicture asks
  // for it.
  request.flags = plat::kDescCaps | plat::kDescHeight | plat::kDescWidth;
  request.width = p.header.width;
  request.height = p.rows();
  // A texture request drops the other caps; any other request gets the offscreen-plain bit added.
  request.caps = (caps & plat::kCapsTexture) ? plat::kCapsTexture : caps | plat::kCapsOffscreenPlain;
  plat::DisplaySurface* surface = nullptr;
  if (plat::CreateSurface(direct_draw, request, &surface) != plat::kDisplayOk) return nullptr;
  // The drawing-context path can throw, as can the allocations of BitmapOf; the new surface is not
  // yet owned by anyone and would leak.
  try {
    CopyPicture(surface, p);
  } catch (...) {
    plat::ReleaseSurface(surface);
    throw;
  }
  return surface;
}

void FillPalette(const DibPicture& p, PaletteEntry* palette, int32_t first, int32_t count) {
  int64_t begin = std::max<int64_t>(first, 0);
  // The sum is taken in 64 bits so that a large first and count cannot overflow. First 10 and
  // count 300 with a 256-colour table fill entries 10 to 255.
  int64_t end = std::min<int64_t>({int64_t(first) + count, 256, p.color_count});
  for (int64_t i = begin; i < end; ++i) {
    const uint8_t* q = p.colors + 4 * i;
    // Table entries are stored blue, green, red, hence the reversed indices.
    palette[i].red = q[2];
    palette[i].green = q[1];
    palette[i].blue = q[0];
  }
  // Runs over the whole palette whatever the range was, so the array needs 256 entries even when
  // count is 1.
  for (int32_t i = 0; i < 256; ++i) palette[i].flags = (i < 10 || i >= 246) ? 0x40 : 0;
}

bool IsPng(std::string_view name) {
  size_t slash = name.find_last_of("/\\");
  // The directory is cut off first, so that a dot in it, as in "art.png/tile", is not taken for
  // the extension.
  std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  size_t dot = file.find_last_of('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = file.substr(dot);
  // Setting bit 0x20 folds ASCII capitals to small letters, so ".PNG" matches; the length test
  // comes first and guards the indexing.
  return ext.size() == 4 && (ext[1] | 0x20) == 'p' && (ext[2] | 0x20) == 'n' && (ext[3] | 0x20) == 'g';
}

// The picture of a file image: a PNG through the decoder (which keeps the packed DIB), anything
// else as a BMP file.
std::optional<DibPicture> PictureOfImage(const uint8_t* bytes, size_t size, bool png, DibBlock& dib) {
  if (!png) return ParseBmp(bytes, size);
  // The decoded bytes go into the caller's block because the returned picture points into them.
  dib = DecodePNG(bytes, size);
  return ParsePicture(dib.data(), dib.size(), 0, 0);
}

std::string_view NameOf(const RestorableSurface& record) {
  return record.name ? std::string_view(static_cast<const char*>(record.name)) : std::string_view();
}

// Makes or reloads the record's surface from the picture; a picture that cannot be had fails
// the making and leaves a reload alone.
void LoadPicture(RestorableSurface* record, const std::optional<DibPicture>& picture, int line,
                 std::string_view shown_name) {
  if (!record->surface) {
    plat::DisplaySurface* made = picture ? CreateFromPicture(record->direct_draw, *picture, record->caps) : nullptr;
    // Covers both a picture that could not be had and a refused creation. The record is assigned
    // only after success, so a later call tries again.
    if (!made)
      ThrowException("surface.cpp", line, 0, "surface_restore: Don't created surface (%s)",
                     std::string(shown_name).c_str());
    record->surface = made;
  } else if (picture) {
    // The existing surface keeps its size, and the copy is cut to it if the picture has grown
    // since.
    CopyPicture(record->surface, *picture);
  }
  if (picture && record->palette) FillPalette(*picture, record->palette, record->palette_first, record->palette_count);
}

}  // namespace

void ClearSurfaceRegistry() {
  // Only forgets the surfaces: nothing is released, and the other fields keep their values.
  for (RestorableSurface& r : g_surface_registry) {
    r.kind = kRestorableFree;
    r.surface = nullptr;
    r.spare = 0;
  }
}

// Records without a surface are passed over; theirs is made by a direct call of surface_restore.
void RestoreLostSurfaces() {
  for (RestorableSurface& r : g_surface_registry)
    if (r.kind != kRestorableFree && r.surface && plat::IsSurfaceLost(r.surface) == plat::kDisplaySurfaceLost)
      surface_restore(&r);
}

plat::DisplaySurface* surface_restore(RestorableSurface* record) {
  if (!record) return nullptr;
  switch (record->kind) {
    case kRestorableFile: {
      std::string_view path = NameOf(*record);
      bool png = IsPng(path);
      // bytes and dib are declared outside the condition because picture points into one of them
      // until LoadPicture returns.
      std::vector<uint8_t> bytes;
      DibBlock dib;
      std::optional<std::string> found = plat::FindPathNoCase(path);
      std::optional<DibPicture> picture;
      // A file that is missing or cannot be read leaves picture empty, and LoadPicture decides
      // whether that is an error.
      if (found && plat::ReadWholeFile(*found, bytes, kMaxPictureFile))
        picture = PictureOfImage(bytes.data(), bytes.size(), png, dib);
      // The number is the line reported in the exception, and it differs between PNG and other
      // files.
      LoadPicture(record, picture, png ? 146 : 163, path);
      break;
    }
    case kRestorableEntry: {
      std::string_view name = NameOf(*record);
      auto* source = static_cast<Source*>(const_cast<void*>(record->source));
      if (IsPng(name)) {
        DibBlock dib = LoadPNGFromSource(source, name);
        LoadPicture(record, ParsePicture(dib.data(), dib.size(), 0, 0), 104, name);
        break;
      }
      uint32_t size = 0;
      // Owns the loaded array until LoadPicture below has copied from it.
      std::unique_ptr<uint8_t[]> data(SourceLoadFile(source, name, {}, &size));
      LoadPicture(record, ParseBmp(data.get(), size), 117, name);
      break;
    }
    case kRestorableDib:
      // The picture points straight into the caller's DIB, which must therefore still be in memory
      // at every later reload.
      LoadPicture(record,
                  MemoryPicture(static_cast<const plat::BitmapInfoHeader*>(record->source),
                                static_cast<const uint8_t*>(record->name)),
                  183, "DIB");
      break;
    // Free and no-picture records load nothing and just hand back the surface they hold.
    default: break;
  }
  return record->surface;
}

plat::DisplaySurface* CreateSurfaceFromDib(plat::DisplayObject* direct_draw, const plat::BitmapInfoHeader* info,
                                           const uint8_t* pixels, uint32_t caps) {
  std::optional<DibPicture> p = MemoryPicture(info, pixels);
  return p ? CreateFromPicture(direct_draw, *p, caps) : nullptr;
}

plat::DisplaySurface* CreateSurfaceFromBmp(plat::DisplayObject* direct_draw, const uint8_t* image, size_t size,
                                           uint32_t caps) {
  std::optional<DibPicture> p = ParseBmp(image, size);
  return p ? CreateFromPicture(direct_draw, *p, caps) : nullptr;
}

void ReloadSurfaceFromDib(plat::DisplaySurface* surface, const plat::BitmapInfoHeader* info, const uint8_t* pixels) {
  std::optional<DibPicture> p = MemoryPicture(info, pixels);
  if (p && surface) CopyPicture(surface, *p);
}

bool ReloadSurfaceFromBmp(plat::DisplaySurface* surface, const uint8_t* image, size_t size) {
  std::optional<DibPicture> p = ParseBmp(image, size);
  if (!p || !surface) return false;
  CopyPicture(surface, *p);
  // True says that the image was parsed and a copy was attempted; the copy's own result is not
  // passed on.
  return true;
}

namespace {

template <typename Copy>
int32_t CopyChecked(plat::DisplaySurface* surface, const std::optional<DibPicture>& p, int bits, Copy copy) {
  // The row copies assume a fixed number of bytes per source pixel, so another depth must not
  // reach them. The surface's depth is not compared; the caller picks the function that matches
  // it.
  if (!surface || !p || p->header.bit_count != bits) return plat::kDisplayInvalidParams;
  return copy(surface, *p);
}

}  // namespace

int32_t CopyDib8ToSurface(plat::DisplaySurface* surface, const plat::BitmapInfoHeader* info, const uint8_t* pixels) {
  return CopyChecked(surface, MemoryPicture(info, pixels), 8, Copy8);
}
int32_t CopyDib24ToSurface24(plat::DisplaySurface* surface, const plat::BitmapInfoHeader* info, const uint8_t* pixels) {
  return CopyChecked(surface, MemoryPicture(info, pixels), 24, Copy24To24);
}
int32_t CopyDib24ToSurface32(plat::DisplaySurface* surface, const plat::BitmapInfoHeader* info, const uint8_t* pixels) {
  return CopyChecked(surface, MemoryPicture(info, pixels), 24, Copy24To32);
}
int32_t CopyBmp8ToSurface(plat::DisplaySurface* surface, const uint8_t* image, size_t size) {
  return CopyChecked(surface, ParseBmp(image, size), 8, Copy8);
}
int32_t CopyBmp24ToSurface24(plat::DisplaySurface* surface, const uint8_t* image, size_t size) {
  return CopyChecked(surface, ParseBmp(image, size), 24, Copy24To24);
}
int32_t CopyBmp24ToSurface32(plat::DisplaySurface* surface, const uint8_t* image, size_t size) {
  return CopyChecked(surface, ParseBmp(image, size), 24, Copy24To32);
}

int32_t CopyBitmapToSurface(plat::DisplaySurface* surface, const DibBitmap* bitmap, int32_t x, int32_t y, int32_t width,
                            int32_t height) {
  if (!bitmap || !surface) return plat::kDisplayFailed;
  plat::RestoreSurface(surface);
  plat::DisplayDc* memory = plat::CreateDisplayMemoryDc();
  if (!memory) ThrowException("ddutl.cpp", 923, 0, "CreateCompatibleDC: DC failed");
  // The bitmap selected into the memory context.
  const plat::BitmapInfoHeader& h = bitmap->header;
  int32_t rows = h.height < 0 ? -h.height : h.height;
  int64_t row_size = DibRowSize(h.width, h.bit_count);
  // Rows are exposed to the copy only if bits holds all of them; otherwise nothing is drawn,
  // though the context is still taken and its result returned.
  bool whole = HeaderUsable(h) && bitmap->bits.size() >= uint64_t(row_size) * uint64_t(rows);
  // A bottom-up bitmap is entered at its last stored row with a negative pitch, so that the copy
  // meets the top row first.
  if (whole) {
    *memory = {const_cast<uint8_t*>(bitmap->bits.data()) + (h.height > 0 ? (rows - 1) * row_size : 0),
               h.width,
               rows,
               int32_t(h.height > 0 ? -row_size : row_size),
               h.bit_count,
               0x03E0};
  }
  if (width == 0) width = h.width;
  if (height == 0) height = rows;
  plat::DisplayDc* target = nullptr;
  int32_t r = plat::GetSurfaceDc(surface, &target);
  if (r == plat::kDisplayOk) {
    if (whole) {
      PixelSource source = SourceOfDc(*memory);
      source.colors = reinterpret_cast<const uint8_t*>(bitmap->colors.data());
      source.color_count = int32_t(bitmap->colors.size());
      // A 16-bit picture with bit fields names its green mask second among them (5-6-5 or 5-5-5).
      if (h.compression == 3 && h.bit_count == 16 && bitmap->colors.size() >= 3)
        std::memcpy(&source.green_mask, &bitmap->colors[1], 4);
      CopyToDc(*target, 0, 0, width, height, source, x, y);
    }
    // Given back even when nothing was drawn, since the surface stays tied up while its context is
    // held.
    plat::ReleaseSurfaceDc(surface, target);
  }
  plat::DeleteDisplayMemoryDc(memory);
  return r;
}

void PaletteFromDib(const plat::BitmapInfoHeader* info, PaletteEntry* palette, int32_t first, int32_t count) {
  // With null pixels the rows' address is computed but never read; only the colour table is used.
  std::optional<DibPicture> p = MemoryPicture(info, nullptr);
  if (p && palette) FillPalette(*p, palette, first, count);
}

void PaletteFromBmp(const uint8_t* image, size_t size, PaletteEntry* palette, int32_t first, int32_t count) {
  std::optional<DibPicture> p = ParseBmp(image, size);
  if (p && palette) FillPalette(*p, palette, first, count);
}
