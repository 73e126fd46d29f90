#pragma once
// engine::WebForm: the body of a form POST (WebRequest::Post), built from text fields and binary parts.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Bytes.h"

namespace engine {

// A form for a POST: text fields and binary parts in the order added. Without a binary part it is sent URL
// encoded (application/x-www-form-urlencoded), with one it is multipart/form-data.
class WebForm {
public:
    WebForm();

    void AddField(std::string name, std::string value);
    void AddBinary(std::string name, Bytes data, std::string fileName,
                   std::string mimeType = "application/octet-stream");
    // A binary part whose bytes are a file's, read from disk as the body is sent rather than held here, so a
    // file of any size costs no memory. The file is opened and read through now (to keep the boundary out of
    // it): one that cannot be read is an IoError to the caller, and the part is the bytes it had then. A file
    // that is shorter when the body is sent fails the request with a network error.
    void AddFile(std::string name, const std::string& path, std::string fileName,
                 std::string mimeType = "application/octet-stream");

    bool IsMultipart() const { return m_hasBinary; }
    std::string ContentType() const;
    Bytes Body() const;
    // Whether a part is a file (AddFile), so that the body is best sent through a Reader.
    bool HoldsFile() const;

    // The body read in order, exactly the bytes of Body(), file parts read from their files as it goes. It
    // keeps what it needs, so it may outlive the form. Read failures are IoError naming the file.
    class Reader;
    std::unique_ptr<Reader> BodyReader() const;

private:
    struct OpenFile;
    struct Part {
        std::string name;
        std::string data;
        bool binary = false;
        std::string fileName;
        std::string mimeType;
        std::shared_ptr<const OpenFile> file;  // the bytes, in place of data
    };
    // Pieces of the multipart body in order: texts (a part's data borrowed from the form, or held), and file
    // parts to be read.
    struct Piece {
        std::string text;
        const std::string* borrowed = nullptr;
        std::shared_ptr<const OpenFile> file;
    };
    void KeepBoundaryUnique(const bool* newestFileHolds = nullptr);
    // With `own` every piece holds its text, so that they may outlive the form.
    std::vector<Piece> Pieces(bool own) const;

    std::vector<Part> m_parts;
    std::string m_boundary;
    bool m_hasBinary = false;
};

class WebForm::Reader {
public:
    int64_t Length() const { return m_length; }
    int64_t Position() const { return m_position; }
    // Up to buffer.size() bytes from the position on; 0 at the end.
    size_t Read(std::span<uint8_t> buffer);
    // To a position from the start; ArgumentError outside 0 .. Length().
    void Seek(int64_t position);

private:
    friend class WebForm;
    explicit Reader(std::vector<Piece> pieces);
    static int64_t Size(const Piece& piece);

    std::vector<Piece> m_pieces;
    std::vector<int64_t> m_starts;
    int64_t m_length = 0;
    int64_t m_position = 0;
};

}  // namespace engine
