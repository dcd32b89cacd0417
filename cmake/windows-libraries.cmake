# The libraries of the Windows build (cross-compiled, cmake/mingw-i686.cmake), from the folder
# that scripts/build-windows fills: Boost's headers and its program_options and thread libraries
# (boost/), OpenBLAS (openblas/).  They stand in for the system's packages of the Linux build
# under the same names (Boost::..., BLAS_LIBRARIES, CBLAS_INCLUDE_DIR).  The programs load
# libopenblas.dll, which is copied beside them.
set(NORVU_WINDOWS_LIBRARIES "$ENV{HOME}/.cache/norvu-windows" CACHE PATH
    "folder with boost/ and openblas/ built for Windows by scripts/build-windows")
set(boost_dir ${NORVU_WINDOWS_LIBRARIES}/boost)
set(openblas_dir ${NORVU_WINDOWS_LIBRARIES}/openblas)
if(NOT EXISTS ${boost_dir}/lib/libboost_thread.a OR NOT EXISTS ${openblas_dir}/lib/libopenblas.dll.a)
  message(FATAL_ERROR "No Windows builds of Boost and OpenBLAS in ${NORVU_WINDOWS_LIBRARIES}: "
                      "run scripts/build-windows")
endif()

# Boost.Thread on its Win32 threads, linked statically; no automatic linking by #pragma.
add_library(Boost::headers INTERFACE IMPORTED)
set_target_properties(Boost::headers PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${boost_dir}/include
  INTERFACE_COMPILE_DEFINITIONS "BOOST_ALL_NO_LIB;BOOST_THREAD_WIN32;BOOST_THREAD_USE_LIB")
add_library(Boost::system INTERFACE IMPORTED)
set_target_properties(Boost::system PROPERTIES INTERFACE_LINK_LIBRARIES Boost::headers)
foreach(component program_options thread)
  add_library(Boost::${component} STATIC IMPORTED)
  set_target_properties(Boost::${component} PROPERTIES
    IMPORTED_LOCATION ${boost_dir}/lib/libboost_${component}.a
    INTERFACE_LINK_LIBRARIES Boost::headers)
endforeach()

set(BLAS_LIBRARIES ${openblas_dir}/lib/libopenblas.dll.a)
set(CBLAS_INCLUDE_DIR ${openblas_dir}/include)
configure_file(${openblas_dir}/bin/libopenblas.dll ${CMAKE_BINARY_DIR}/libopenblas.dll COPYONLY)

# OpenCL.dll (Windows' loader of the installed OpenCL drivers) through an import library made
# from opencl/OpenCL.def; the OpenCL headers are the host's (the same for every platform),
# reached through a folder of links in the build folder.
set(opencl_include ${CMAKE_BINARY_DIR}/opencl-include)
file(MAKE_DIRECTORY ${opencl_include})
if(NOT EXISTS ${opencl_include}/CL)
  file(CREATE_LINK /usr/include/CL ${opencl_include}/CL SYMBOLIC)
endif()
set(opencl_def ${CMAKE_SOURCE_DIR}/opencl/OpenCL.def)
set(opencl_import ${CMAKE_BINARY_DIR}/libOpenCL.dll.a)
find_program(NORVU_DLLTOOL NAMES ${CMAKE_DLLTOOL} i686-w64-mingw32-dlltool REQUIRED)
execute_process(COMMAND ${NORVU_DLLTOOL} -k -d ${opencl_def} -l ${opencl_import}
                RESULT_VARIABLE dlltool_status)
if(NOT dlltool_status EQUAL 0)
  message(FATAL_ERROR "dlltool could not make ${opencl_import} from ${opencl_def}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${opencl_def})
add_library(OpenCL::OpenCL UNKNOWN IMPORTED)
set_target_properties(OpenCL::OpenCL PROPERTIES
  IMPORTED_LOCATION ${opencl_import}
  INTERFACE_INCLUDE_DIRECTORIES ${opencl_include})

# The programs in the build folder itself, beside the DLL.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
