# Gives an executable or library of the cross build its module data. The target is
# linked once without it; the host-side builder reads that image and writes
# the "QXDATA" block, which the real target then links as a resource. The
# resource section comes after all code, so the second link leaves the code
# where the first put it; a check after the link makes sure of it.
set(MENDORA_HOST_BUILD_DIR "${CMAKE_SOURCE_DIR}/build/host" CACHE PATH "The native build that holds the host tools")

function(faultra_module_data target options_file)
  cmake_parse_arguments(arg "" "PASSWORD" "" ${ARGN})
  set(builder ${MENDORA_HOST_BUILD_DIR}/tools/moduledata/faultra-moduledata)
  set(first_link ${target}_without_module_data)
  get_target_property(sources ${target} SOURCES)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL SHARED_LIBRARY)
    # A library's export table names its file: the first link has the same
    # name, in a folder of its own. Its preferred base would be made from
    # the file's path.
    target_link_options(${target} PRIVATE LINKER:--disable-auto-image-base)
    add_library(${first_link} SHARED ${sources})
    get_target_property(prefix ${target} PREFIX)
    if(prefix STREQUAL "prefix-NOTFOUND")
      set(prefix lib)
    endif()
    set_target_properties(${first_link} PROPERTIES PREFIX "${prefix}" OUTPUT_NAME ${target}
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${first_link}
      ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${first_link})
  else()
    add_executable(${first_link} ${sources})
  endif()
  # Both links must compile and link alike, or the code would move.
  foreach(property WIN32_EXECUTABLE LINK_LIBRARIES LINK_OPTIONS COMPILE_DEFINITIONS COMPILE_OPTIONS
                   INCLUDE_DIRECTORIES)
    get_target_property(value ${target} ${property})
    if(value)
      set_property(TARGET ${first_link} PROPERTY ${property} "${value}")
    endif()
  endforeach()

  set(data ${CMAKE_CURRENT_BINARY_DIR}/${target}.qxdata)
  add_custom_command(OUTPUT ${data}
    COMMAND ${builder} $<TARGET_FILE:${first_link}> ${options_file} ${data} ${arg_PASSWORD}
    DEPENDS ${first_link} ${options_file} ${builder}
    COMMENT "Writing the module data of ${target}" VERBATIM)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.qxdata.rc)
  # Written only when its text changes, so that a build with nothing changed
  # does not relink.
  file(CONFIGURE OUTPUT ${script} CONTENT "QXDATA RCDATA \"${data}\"\n")
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS ${data})
  target_sources(${target} PRIVATE ${script})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${builder} --same-code $<TARGET_FILE:${first_link}> $<TARGET_FILE:${target}> VERBATIM)
endfunction()
