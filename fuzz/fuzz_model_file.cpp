// The model file reader, both layouts, through the file as the program reads it.
// Properties: a refused file leaves the model in memory and the file on disk as they were; an
// accepted model writes a text that reads back to the same text (a converted older file included).

#include <cstddef>
#include <cstdint>
#include <fstream>

#include "files/text_file.h"
#include "fuzz_check.h"
#include "model/default_model.h"
#include "model/model_file.h"
#include "sim/headless_host.h"

using namespace quellsim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(fuzz::asText(data, size));
    const auto path = fuzz::scratchFolder() / "input.sim";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    static const Model start = [] {
        Model m = makeDefaultModel();
        m.changed = 1;
        return m;
    }();
    Model model = start;
    model.fileName = path.string();
    Model before = model;
    AcceptingUserPort port;
    const ModelReadResult result = ReadModelFile(model, port);

    if (!result.ok) {
        FUZZ_CHECK(result.statusCode() == 1);
        FUZZ_CHECK(port.messages.size() == 1);
        FUZZ_CHECK(model.changed == before.changed);
        FUZZ_CHECK(modelFileText(model) == modelFileText(before));
        FUZZ_CHECK(readWholeFile(path).bytes == bytes);
        return 0;
    }
    FUZZ_CHECK(result.statusCode() == 0);
    FUZZ_CHECK(model.changed == 0);
    if (!result.rewritten)
        FUZZ_CHECK(readWholeFile(path).bytes == bytes);

    const std::string text = modelFileText(model);
    Model again = start;
    const ModelParse parse = parseModelText(text, again);
    FUZZ_CHECK(parse.ok);
    FUZZ_CHECK(!parse.legacyLayout);
    FUZZ_CHECK(!parse.defaultsApplied);
    FUZZ_CHECK(modelFileText(again) == text);
    return 0;
}
