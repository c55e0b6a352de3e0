/*
 * Holds per-command settings and copies them into a request; being a template, the copy works with
 * any request type that has these four fields.
 */
#pragma once

#include <cstdint>

// The cache options and request word that every command base carries into its request.
class RequestOptions {
public:
    // Any nonzero byte counts as set, so 2 and 1 both store true.
    void setOption1(unsigned char option) { option1_ = option != 0; }
    void setOption2(unsigned char option) { option2_ = option != 0; }
    void setOption3(unsigned char option) { option3_ = option != 0; }
    void setRequestWord(uint32_t word) { requestWord_ = word; }

protected:
    template <class Request>
    void copyInto(Request &request) const
    {
        request.cacheOption1 = option1_;
        request.cacheOption2 = option2_;
        request.cacheOption3 = option3_;
        request.requestWord = requestWord_;
    }

private:
    bool option1_ = false;
    bool option2_ = false;
    bool option3_ = false;
    uint32_t requestWord_ = 0;
};
