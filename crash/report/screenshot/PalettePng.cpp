/*
 * Writes a PNG by hand: signature, IHDR, a PLTE of all 256 colours, IDAT chunks from deflating the
 * rows, then IEND. Each chunk is length, type, data and a CRC over type and data.
 */
#include "crash/report/screenshot/PalettePng.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace faultra {
namespace {

void AppendBigEndian(std::string& out, uint32_t value) {
    // Most significant byte first: 0x12345678 gives 12 34 56 78.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void AppendChunk(std::string& out, const char (&type)[5], const void* data, size_t size) {
    AppendBigEndian(out, static_cast<uint32_t>(size));
    const size_t typeAt = out.size();
    out.append(type, 4);
    out.append(static_cast<const char*>(data), size);
    const auto* covered = reinterpret_cast<const Bytef*>(out.data() + typeAt);
    // The CRC covers the bytes just appended from the type on, so the length field is excluded.
    AppendBigEndian(out, crc32(crc32(0L, Z_NULL, 0), covered, static_cast<uInt>(4 + size)));
}

// Streams the rows through deflate, writing an "IDAT" each time the output
// buffer fills and once more for what remains at the end.
class ImageDataWriter {
public:
    // If zlib cannot initialise, the constructor throws and the destructor never runs, so
    // deflateEnd only meets a stream that was set up.
    explicit ImageDataWriter(std::string& out) : out_(out), buffer_(kPngDataChunkSize) {
        if (deflateInit(&stream_, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit");
        ResetOutput();
    }
    ~ImageDataWriter() { deflateEnd(&stream_); }
    ImageDataWriter(const ImageDataWriter&) = delete;
    ImageDataWriter& operator=(const ImageDataWriter&) = delete;

    void Write(const uint8_t* bytes, size_t size) {
        stream_.next_in = const_cast<Bytef*>(bytes);
        // Deflate empties a full buffer into a chunk, so the loop goes on until all input is
        // taken.
        stream_.avail_in = static_cast<uInt>(size);
        while (stream_.avail_in > 0) Deflate(Z_NO_FLUSH);
    }

    void Finish() {
        // A call that fills the buffer has already written it. If the end coincides with a full
        // buffer, `rest` is 0 and no empty chunk follows.
        while (Deflate(Z_FINISH) != Z_STREAM_END) {
        }
        const size_t rest = buffer_.size() - stream_.avail_out;
        if (rest > 0) AppendChunk(out_, "IDAT", buffer_.data(), rest);
    }

private:
    int Deflate(int flush) {
        const int result = deflate(&stream_, flush);
        if (result == Z_STREAM_ERROR) throw std::runtime_error("deflate");
        if (stream_.avail_out == 0) {
            AppendChunk(out_, "IDAT", buffer_.data(), buffer_.size());
            ResetOutput();
        }
        return result;
    }
    void ResetOutput() {
        stream_.next_out = buffer_.data();
        stream_.avail_out = static_cast<uInt>(buffer_.size());
    }

    std::string& out_;
    std::vector<Bytef> buffer_;
    z_stream stream_{};
};

}  // namespace

std::string EncodePalettePng(uint32_t width, uint32_t height, const std::array<TPaletteColour, 256>& palette,
                             const uint8_t* rows, size_t stride) {
    std::string png("\x89PNG\r\n\x1A\n", 8);

    std::string header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    header += std::string("\x08\x03\x00\x00\x00", 5);  // depth 8, palette, deflate, no filter, no interlace
    AppendChunk(png, "IHDR", header.data(), header.size());

    std::string colours;
    for (const TPaletteColour& colour : palette) {
        colours.push_back(static_cast<char>(colour.red));
        colours.push_back(static_cast<char>(colour.green));
        colours.push_back(static_cast<char>(colour.blue));
    }
    AppendChunk(png, "PLTE", colours.data(), colours.size());

    ImageDataWriter data(png);
    // Width 1366 gives rows of 1367 bytes; padding up to `stride` is not copied.
    std::vector<uint8_t> line(width + 1, 0);  // filter type 0, then the row
    for (uint32_t y = 0; y < height; ++y) {
        std::copy(rows + y * stride, rows + y * stride + width, line.begin() + 1);
        data.Write(line.data(), line.size());
    }
    data.Finish();

    AppendChunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace faultra
