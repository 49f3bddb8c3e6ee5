// JPEG through libjpeg's classic interface. libjpeg reports fatal errors by
// calling error_exit, which must not return: it jumps back here with
// longjmp. The functions that set the jump point hold only plain values
// (no objects with destructors), and buffers are freed after the jump.
#include <QImage>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace {

// Sides up to 32767 and at most 2^26 = 67108864 pixels are decoded, which caps the RGB buffer at
// 201326592 bytes. Both limits apply together: 8192 x 8192 just passes, while 32767 x 2049 fails
// on the pixel count.
constexpr long kMaxSide = 32767;
constexpr long long kMaxPixels = 1LL << 26;

// libjpeg sees only pub, and the handlers cast that pointer back to the whole struct, so pub must
// stay the first member.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;
};

// Formats the text before jumping, so the setjmp branch of DecodeRaw or EncodeRaw can copy it out
// after cleaning up.
void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  // A file that ends early is broken, not merely odd: libjpeg would fill the
  // rest with grey and call it a warning.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    // Only the first report is formatted; FillInputBuffer may run many times once the data has
    // ended.
    if (!err->truncated) (*cinfo->err->format_message)(cinfo, err->message);
    err->truncated = true;
  }
}

// Replaces the default handler, which prints to stderr; callers get their text through the message
// buffer instead.
void OutputMessage(j_common_ptr) {}

// A source over a memory buffer (the classic interface has none of its own).
struct MemorySource {
  jpeg_source_mgr pub;
  const JOCTET* data;
  size_t size;
};

// Nothing to prepare: DecodeRaw sets the read pointer and byte count itself before reading the
// header.
void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  // Past the end: hand out an end-of-image marker, as libjpeg expects.
  static const JOCTET eoi[2] = {0xFF, JPEG_EOI};
  // This warning reaches EmitMessage, which sets truncated. Decoding carries on over the made-up
  // marker until DecodeRaw next tests the flag.
  WARNMS(cinfo, JWRN_JPEG_EOF);
  cinfo->src->next_input_byte = eoi;
  cinfo->src->bytes_in_buffer = 2;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  // A skip past the end consumes two-byte markers until the count fits. With 4 bytes left and a
  // skip of 10, the remainder goes 6, 4, 2, and the last 2 come off the final marker.
  while (count > long(src->bytes_in_buffer)) {
    count -= long(src->bytes_in_buffer);
    FillInputBuffer(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

// Decodes into a malloc'd RGB buffer; returns 0 on success, else 1 with a
// message. Only plain values live in this frame.
int DecodeRaw(const unsigned char* data, size_t size, unsigned char** pixels, int* width, int* height,
              char* message) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  // Zeroed so that jpeg_destroy_decompress in the jump branch finds no memory manager to release
  // if creation itself fails.
  std::memset(&cinfo, 0, sizeof cinfo);
  std::memset(&err, 0, sizeof err);
  // jpeg_std_error fills in every handler, so the replacements must come after it.
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = EmitMessage;
  err.pub.output_message = OutputMessage;
  // Volatile because it is assigned after setjmp; otherwise its value after longjmp would be
  // indeterminate and the free could miss the buffer.
  unsigned char* volatile buffer = nullptr;
  MemorySource source;
  // Set before the first libjpeg call that can fail. Every failure below lands here, with its text
  // already in err.message.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::free(buffer);
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
    return 1;
  }
  jpeg_create_decompress(&cinfo);
  source.pub.init_source = InitSource;
  source.pub.fill_input_buffer = FillInputBuffer;
  source.pub.skip_input_data = SkipInputData;
  source.pub.resync_to_restart = jpeg_resync_to_restart;
  source.pub.term_source = TermSource;
  source.pub.next_input_byte = data;
  source.pub.bytes_in_buffer = size;
  source.data = data;
  source.size = size;
  cinfo.src = &source.pub;
  jpeg_read_header(&cinfo, TRUE);
  if (err.truncated) std::longjmp(err.jump, 1);
  long w = long(cinfo.image_width), h = long(cinfo.image_height);
  // Checked before jpeg_start_decompress, so an oversized image is refused before the decoder sets
  // up its working memory. The product is taken in long long because long may have 32 bits.
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || (long long)w * h > kMaxPixels) {
    std::snprintf(err.message, sizeof err.message, "image too large (%ld x %ld)", w, h);
    std::longjmp(err.jump, 1);
  }
  // Must follow jpeg_read_header, which picks its own default output space, and precede
  // jpeg_start_decompress, which fixes the conversion.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) {
    std::snprintf(err.message, sizeof err.message, "unsupported colour layout");
    std::longjmp(err.jump, 1);
  }
  buffer = static_cast<unsigned char*>(std::malloc(size_t(w) * size_t(h) * 3));
  if (!buffer) {
    std::snprintf(err.message, sizeof err.message, "out of memory");
    std::longjmp(err.jump, 1);
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = buffer + size_t(cinfo.output_scanline) * size_t(w) * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
    if (err.truncated) std::longjmp(err.jump, 1);
  }
  jpeg_finish_decompress(&cinfo);
  // Finishing reads on to the end-of-image marker, so a file that lacks only that marker is
  // refused too.
  if (err.truncated) std::longjmp(err.jump, 1);
  // From here the pixel buffer belongs to the caller, who must free it.
  jpeg_destroy_decompress(&cinfo);
  *pixels = buffer;
  *width = int(w);
  *height = int(h);
  return 0;
}

// A destination growing a malloc'd buffer.
struct MemoryDestination {
  jpeg_destination_mgr pub;
  unsigned char* data;
  size_t size;
};

void InitDestination(j_compress_ptr) {}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
  size_t grown = dest->size * 2;
  auto* data = static_cast<unsigned char*>(std::realloc(dest->data, grown));
  // On failure realloc leaves the old block alone and dest->data still points to it, so the jump
  // branch in EncodeRaw frees it.
  if (!data) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  // libjpeg calls this when the whole buffer is full, so writing resumes at the old size: 65536
  // grows to 131072 and continues at offset 65536.
  dest->pub.next_output_byte = data + dest->size;
  dest->pub.free_in_buffer = grown - dest->size;
  dest->data = data;
  dest->size = grown;
  return TRUE;
}

void TermDestination(j_compress_ptr) {}

int EncodeRaw(const unsigned char* rgb, int width, int height, int quality, int grayscale, unsigned char** out,
              size_t* outSize, char* message) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  std::memset(&cinfo, 0, sizeof cinfo);
  std::memset(&err, 0, sizeof err);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = OutputMessage;
  MemoryDestination dest;
  std::memset(&dest, 0, sizeof dest);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(dest.data);
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
    return 1;
  }
  jpeg_create_compress(&cinfo);
  dest.size = 65536;
  dest.data = static_cast<unsigned char*>(std::malloc(dest.size));
  if (!dest.data) ERREXIT1(&cinfo, JERR_OUT_OF_MEMORY, 0);
  dest.pub.init_destination = InitDestination;
  dest.pub.empty_output_buffer = EmptyOutputBuffer;
  dest.pub.term_destination = TermDestination;
  dest.pub.next_output_byte = dest.data;
  dest.pub.free_in_buffer = dest.size;
  cinfo.dest = &dest.pub;
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs in_color_space set beforehand, and resets the file's colour space, so the grayscale
  // choice must come after it.
  jpeg_set_defaults(&cinfo);
  if (grayscale) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(rgb) + size_t(cinfo.next_scanline) * size_t(width) * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Flushes the last coded bytes, so the length is known only afterwards: a 65536-byte buffer with
  // 60000 free holds 5536.
  jpeg_finish_compress(&cinfo);
  *outSize = dest.size - dest.pub.free_in_buffer;
  *out = dest.data;
  jpeg_destroy_compress(&cinfo);
  return 0;
}

}  // namespace

// On failure out is left untouched and error holds the reason.
bool DecodeJpegBytes(const std::string& data, QImage& out, std::string& error) {
  // The start and end markers alone take two bytes each.
  if (data.size() < 4) {
    error = "not a JPEG file";
    return false;
  }
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  char message[JMSG_LENGTH_MAX] = {0};
  if (DecodeRaw(reinterpret_cast<const unsigned char*>(data.data()), data.size(), &pixels, &w, &h, message)) {
    error = message;
    return false;
  }
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    const unsigned char* src = pixels + size_t(y) * size_t(w) * 3;
    for (int x = 0; x < w; ++x) row[x] = qRgb(src[3 * x], src[3 * x + 1], src[3 * x + 2]);
  }
  std::free(pixels);
  out = img;
  return true;
}

// The image must already hold 32-bit QRgb pixels, since its rows are read as such without
// conversion. Alpha is dropped.
bool EncodeJpegBytes(const QImage& img, int quality, bool grayscale, std::string& out, std::string& error) {
  const int w = img.width(), h = img.height();
  std::string rgb(size_t(w) * size_t(h) * 3, '\0');
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      // Rows are packed without padding, as EncodeRaw expects: at width 100, pixel x = 5, y = 2
      // starts at byte 615.
      size_t at = (size_t(y) * size_t(w) + size_t(x)) * 3;
      rgb[at] = char(qRed(row[x]));
      rgb[at + 1] = char(qGreen(row[x]));
      rgb[at + 2] = char(qBlue(row[x]));
    }
  }
  unsigned char* bytes = nullptr;
  size_t size = 0;
  char message[JMSG_LENGTH_MAX] = {0};
  if (EncodeRaw(reinterpret_cast<const unsigned char*>(rgb.data()), w, h, quality, grayscale ? 1 : 0, &bytes, &size,
                message)) {
    error = message;
    return false;
  }
  out.assign(reinterpret_cast<char*>(bytes), size);
  std::free(bytes);
  return true;
}
