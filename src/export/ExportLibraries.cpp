// The libraries of the spreadsheet writers (libgsf for .xls, libxlsxwriter for .xlsx) are loaded
// at the first export, not when the program starts: they and what they bring (GIO, libxml2,
// minizip) are of no use to a session that exports nothing, and cost its start-up time in the
// dynamic loader. The writers call the functions by their own names; each name below forwards to
// the function of the library loaded on first use. A function the writers start to use needs its
// line here (the link names what is missing).

#include "util/Exceptions.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <xlsxwriter.h>

#include <QString>

#include <dlfcn.h>
#include <mutex>

namespace {

struct TLibrary {
    explicit TLibrary(const char* fileName) : FileName(fileName) {}

    const char* FileName;  // the soname of the ABI the writers are built against
    std::once_flag Once;
    void* Handle = nullptr;
    QString Failure;
};

TLibrary GGsf{"libgsf-1.so.114"};
TLibrary GXlsxWriter{"libxlsxwriter.so.4"};

void* Handle(TLibrary& library)
{
    std::call_once(library.Once, [&library] {
        library.Handle = dlopen(library.FileName, RTLD_NOW | RTLD_LOCAL);
        if (!library.Handle) {
            const char* why = dlerror();
            library.Failure = QStringLiteral("Библиотека %1 не загружена: %2")
                                  .arg(QLatin1String(library.FileName), QString::fromLocal8Bit(why ? why : ""));
        }
    });
    if (!library.Handle)
        throw Exception(library.Failure);
    return library.Handle;
}

// A function of the library, or of a library it depends on (the GObject functions of libgsf).
template <typename TFunction>
TFunction Resolve(TLibrary& library, const char* name)
{
    void* symbol = dlsym(Handle(library), name);
    if (!symbol)
        throw Exception(QStringLiteral("Библиотека %1 без функции %2").arg(QLatin1String(library.FileName), QLatin1String(name)));
    return reinterpret_cast<TFunction>(symbol);
}

}  // namespace

// Each forwarder resolves its function once; the declarations of the headers check the signature.
#define GMD_FORWARD(library, result, name, parameters, arguments)                                                                \
    extern "C" result name parameters                                                                                            \
    {                                                                                                                            \
        static const auto function = Resolve<result(*) parameters>(library, #name);                                              \
        return function arguments;                                                                                               \
    }

// Releasing nothing needs no library (and must not throw from the cleanups that call it).
extern "C" void g_object_unref(gpointer object)
{
    if (object) {
        static const auto function = Resolve<void (*)(gpointer)>(GGsf, "g_object_unref");
        function(object);
    }
}

GMD_FORWARD(GGsf, GTypeInstance*, g_type_check_instance_cast, (GTypeInstance * instance, GType iface_type),
            (instance, iface_type))
GMD_FORWARD(GGsf, GType, gsf_output_get_type, (void), ())
GMD_FORWARD(GGsf, GsfOutput*, gsf_outfile_new_child, (GsfOutfile * outfile, char const* name, gboolean is_dir),
            (outfile, name, is_dir))
GMD_FORWARD(GGsf, GsfOutfile*, gsf_outfile_msole_new, (GsfOutput * sink), (sink))
GMD_FORWARD(GGsf, GError const*, gsf_output_error, (GsfOutput const* output), (output))
GMD_FORWARD(GGsf, gboolean, gsf_output_close, (GsfOutput * output), (output))
GMD_FORWARD(GGsf, gboolean, gsf_output_is_closed, (GsfOutput const* output), (output))
GMD_FORWARD(GGsf, gboolean, gsf_output_write, (GsfOutput * output, size_t num_bytes, guint8 const* data),
            (output, num_bytes, data))
GMD_FORWARD(GGsf, GsfOutput*, gsf_output_stdio_new_FILE, (char const* filename, FILE* file, gboolean keep_open),
            (filename, file, keep_open))

GMD_FORWARD(GXlsxWriter, void, format_set_bold, (lxw_format * format), (format))
GMD_FORWARD(GXlsxWriter, void, format_set_num_format, (lxw_format * format, const char* num_format), (format, num_format))
GMD_FORWARD(GXlsxWriter, char*, lxw_strerror, (lxw_error error_num), (error_num))
GMD_FORWARD(GXlsxWriter, lxw_error, worksheet_write_number,
            (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, double number, lxw_format* format),
            (worksheet, row, col, number, format))
GMD_FORWARD(GXlsxWriter, lxw_error, worksheet_write_string,
            (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, const char* string, lxw_format* format),
            (worksheet, row, col, string, format))
GMD_FORWARD(GXlsxWriter, lxw_error, worksheet_set_column,
            (lxw_worksheet * worksheet, lxw_col_t first_col, lxw_col_t last_col, double width, lxw_format* format),
            (worksheet, first_col, last_col, width, format))
GMD_FORWARD(GXlsxWriter, lxw_workbook*, workbook_new_opt, (const char* filename, lxw_workbook_options* options),
            (filename, options))
GMD_FORWARD(GXlsxWriter, lxw_worksheet*, workbook_add_worksheet, (lxw_workbook * workbook, const char* sheetname),
            (workbook, sheetname))
GMD_FORWARD(GXlsxWriter, lxw_format*, workbook_add_format, (lxw_workbook * workbook), (workbook))
GMD_FORWARD(GXlsxWriter, lxw_error, workbook_close, (lxw_workbook * workbook), (workbook))
