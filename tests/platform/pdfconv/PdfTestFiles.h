#pragma once
// Small PDFs written through MuPDF's own writer, for the tests of the conversion and of the open.
// Only plain C objects live inside the fz_try blocks.
#include <mupdf/fitz.h>

namespace pdftest {

using DrawPage = void (*)(fz_context* ctx, fz_device* dev, int page);

inline bool WritePdf(const char* path, const char* options, int pages, DrawPage draw) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr) {
        return false;
    }
    fz_document_writer* volatile writer = nullptr;
    volatile bool written = true;
    fz_try(ctx) {
        writer = fz_new_pdf_writer(ctx, path, options);
        for (int i = 0; i < pages; ++i) {
            fz_device* dev = fz_begin_page(ctx, writer, fz_make_rect(0, 0, 288, 288));
            draw(ctx, dev, i);
            fz_end_page(ctx, writer);
        }
        fz_close_document_writer(ctx, writer);
    }
    fz_always(ctx) {
        fz_drop_document_writer(ctx, writer);
    }
    fz_catch(ctx) {
        written = false;
    }
    fz_drop_context(ctx);
    return written;
}

inline void Stroke(fz_context* ctx, fz_device* dev, fz_path* path, const float* rgb) {
    fz_stroke_state* stroke = fz_new_stroke_state(ctx);
    fz_try(ctx) {
        fz_stroke_path(ctx, dev, path, stroke, fz_identity, fz_device_rgb(ctx), rgb, 1.0f,
                       fz_default_color_params);
    }
    fz_always(ctx) {
        fz_drop_stroke_state(ctx, stroke);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

// An "F" as a reader sees it on the page (page space runs y down): the stem at x 72 from y 72 to
// 216, the top bar at y 72 to x 144, the shorter middle bar at y 144 to x 120. In red.
inline void DrawF(fz_context* ctx, fz_device* dev, int) {
    static const float red[3] = {1.0f, 0.0f, 0.0f};
    fz_path* path = fz_new_path(ctx);
    fz_try(ctx) {
        fz_moveto(ctx, path, 72, 216);
        fz_lineto(ctx, path, 72, 72);
        fz_lineto(ctx, path, 144, 72);
        fz_moveto(ctx, path, 72, 144);
        fz_lineto(ctx, path, 120, 144);
        Stroke(ctx, dev, path, red);
    }
    fz_always(ctx) {
        fz_drop_path(ctx, path);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

// Shows the string in Helvetica, 12 points high, its baseline starting at (x, y).
inline void FillText(fz_context* ctx, fz_device* dev, const char* string, float x, float y) {
    static const float black[3] = {0.0f, 0.0f, 0.0f};
    fz_font* font = nullptr;
    fz_text* text = nullptr;
    fz_var(font);
    fz_var(text);
    fz_try(ctx) {
        font = fz_new_base14_font(ctx, "Helvetica");
        text = fz_new_text(ctx);
        fz_show_string(ctx, text, font, fz_make_matrix(12, 0, 0, -12, x, y), string, 0, 0, FZ_BIDI_LTR,
                       FZ_LANG_UNSET);
        fz_fill_text(ctx, dev, text, fz_identity, fz_device_rgb(ctx), black, 1.0f, fz_default_color_params);
    }
    fz_always(ctx) {
        fz_drop_text(ctx, text);
        fz_drop_font(ctx, font);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

// The "F" with the word "Hi" beside it.
inline void DrawFWithText(fz_context* ctx, fz_device* dev, int page) {
    DrawF(ctx, dev, page);
    FillText(ctx, dev, "Hi", 160, 200);
}

}  // namespace pdftest
