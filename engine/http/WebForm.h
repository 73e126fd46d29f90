#pragma once
// engine::WebForm: the body of a form POST (WebRequest::Post), built from text fields and binary parts.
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

    bool IsMultipart() const { return m_hasBinary; }
    std::string ContentType() const;
    Bytes Body() const;

private:
    struct Part {
        std::string name;
        std::string data;
        bool binary = false;
        std::string fileName;
        std::string mimeType;
    };
    void KeepBoundaryUnique();

    std::vector<Part> m_parts;
    std::string m_boundary;
    bool m_hasBinary = false;
};

}  // namespace engine
