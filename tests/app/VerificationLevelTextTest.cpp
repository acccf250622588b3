/*
 * Checks that VerificationLevelText gives each level from 0 to 4 its own message, and that every
 * other value falls back to the level 1 text: 5, 7, -1 and INT32_MIN.
 */
#include <gtest/gtest.h>

#include "app/VerificationLevelText.h"

namespace {

TEST(VerificationLevelText, EveryLevelAndThoseOutsideTheRange) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Verificação concluída. A tabela não contém erros."},
        {1, "Verificação concluída. Recomenda-se reconstruir a tabela."},
        {2, "Não foi possível completar a verificação. Favor reconstruir a tabela."},
        {3, "Erro. A tabela tem que ser reconstruída manualmente."},
        {4, "Verificação concluída. Impossível reconstruir a tabela."},
        {5, "Verificação concluída. Recomenda-se reconstruir a tabela."},
        {7, "Verificação concluída. Recomenda-se reconstruir a tabela."},
        {-1, "Verificação concluída. Recomenda-se reconstruir a tabela."},
        {INT32_MIN, "Verificação concluída. Recomenda-se reconstruir a tabela."},
    };
    // Streaming the level makes a failing case name the input that produced it.
    for (const auto& [level, text] : cases) EXPECT_STREQ(app::VerificationLevelText(level), text) << level;
}

}  // namespace
