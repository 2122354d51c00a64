# MetaStock's registry facts (portable, over the RegistryAccess port).
add_library(ml_registry_facts STATIC registry_facts.cpp)
target_link_libraries(ml_registry_facts PUBLIC ml_common PRIVATE ml_warnings)
ml_add_gtest(registry_facts_test SOURCES registry_facts_test.cpp LIBS ml_registry_facts)
