#pragma once
// A name copied and compared far more often than it is made (a picture's file, a sorting layer):
// every distinct text is stored once for the whole program, so that copying or comparing two
// names costs a pointer's worth.
//
//   engine::Name layer = "Moving";   // looks the text up once
//   piece.sortingLayer = layer;      // no characters copied
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace engine {

class Name {
public:
    Name() : text_(&Empty()) {}
    Name(std::string_view text);  // NOLINT(google-explicit-constructor): a name is written as its text
    Name(const char* text) : Name(std::string_view(text)) {}
    Name(const std::string& text) : Name(std::string_view(text)) {}

    const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; }  // NOLINT(google-explicit-constructor)
    const char* c_str() const { return text_->c_str(); }
    bool empty() const { return text_->empty(); }
    std::size_t size() const { return text_->size(); }

    friend bool operator==(const Name& a, const Name& b) { return a.text_ == b.text_; }
    friend std::ostream& operator<<(std::ostream& out, const Name& name);

private:
    static const std::string& Empty();
    const std::string* text_;
};

}  // namespace engine
