/*
 * Holds the program's single state object and manages the memory of its arrays. The maxima in pv
 * must be set before allocation, because the extents are read from them at the moment of the call.
 * Each allocation goes through one helper that frees, reallocates and, on failure, hands over to
 * the error routine, which shows a box, frees arrays and throws program_stop. Control therefore
 * never comes back to a half-finished allocation sequence.
 */
#include "plotvue_params.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "host.h"

namespace plotvue_params {

// Every scalar starts at zero, the maxima included. Allocating before they are set succeeds but
// gives pattern arrays of size 0, where any index throws std::out_of_range.
state_type pv;

namespace {

// Extent of the style arrays: one per pattern, and never fewer than the five curves of a
// peak-fit result (the profile and fit styles are copied into the first 4 and 5).
int style_extent() { return std::max(pv.MaxCourbes, 5); }

// Frees the array if allocated, allocates it again; a failure ends the program.
template <class A, class... N>
void renew(A& a, const char* message, N... extents) {
  // Freeing first means the old and new blocks never coexist. It also clears the allocated status,
  // so if allocate throws, the array counts as unallocated and the clean-up in write_err skips it.
  a.deallocate();
  try {
    // Elements are value-initialised, so earlier contents are lost even when the extents are
    // unchanged.
    a.allocate(extents...);
  } catch (const std::bad_alloc&) {
    // write_err throws program_stop from inside this handler; the sibling handler below does not
    // intercept it, so it leaves renew and its caller.
    write_err(message);
  } catch (const std::length_error&) {
    write_err(message);
  }
}

}  // namespace

void allocate_arrays() {
  // ns differs from np only for small maxima: MaxCourbes = 3 gives np = 3 and ns = 5, while
  // MaxCourbes = 20 gives 20 for both.
  const int np = pv.MaxCourbes, npts = pv.MaxPoints, nr = pv.MaxRefl, ns = style_extent();
  renew(pv.data_file, "data_file_features", np);
  renew(pv.plotvue_data_file, "plotvue_data_file", 14);
  renew(pv.plotvue_raw_data_file, "plotvue_raw_data_file", 7);
  renew(pv.prof_fit_file, "prof_fit_file", 5);
  renew(pv.MIC_file, "MIC_file", 4);
  renew(pv.MIC_Format_Fichier, "MIC_Format_fichier", np);
  renew(pv.PN_format, "PN_Format", np);
  renew(pv.nombre_de_points, "nombre_de_points", np);
  // Points run fastest: with npts = 1000, X(5, 3) lies at offset 2 * 1000 + 4 = 2004, so one
  // pattern is a contiguous column.
  renew(pv.X, "X", npts, np);
  renew(pv.Y, "Y", npts, np);
  renew(pv.fit_point, "fit_point(pat)", npts);
  renew(pv.Xmin, "Xmin", np);
  renew(pv.Xmax, "Xmax", np);
  renew(pv.Ymin, "Ymin", np);
  renew(pv.Ymax, "Ymax", np);
  renew(pv.my_diffracto, "Diffractometer", np);
  renew(pv.Moniteur, "Moniteur", np);
  renew(pv.step_size, "Step_size", np);
  renew(pv.longueur_d_onde, "longueur d'onde", np);
  renew(pv.p1, "p1", np);
  renew(pv.p2, "p2", np);
  renew(pv.pattern, "pattern_features", ns);
  renew(pv.set_pattern, "pattern_features_in_setting_file", ns);
  renew(pv.PRF_pattern, "PRF_attern_features", ns);
  renew(pv.set_PRF_pattern, "PRF_pattern_features_in_setting_file", ns);
  renew(pv.XRF_pattern, "XRF_attern_features", ns);
  renew(pv.set_XRF_pattern, "XRF_pattern_features_in_setting_file", ns);
  renew(pv.MIC_pattern, "MIC_pattern_features", ns);
  renew(pv.set_MIC_pattern, "MIC_pattern_features_in_setting_file", ns);
  renew(pv.trace_pattern, "trace_pattern", np);
  renew(pv.trace_section, "trace_section", 7);
  renew(pv.Codage_reflexion, "codage_reflexion", nr);
  renew(pv.I_vect_K, "indice de Vk", nr);
  renew(pv.num_phase, "num_phase", nr);
  renew(pv.hkl, "hkl", nr);
  renew(pv.num_lamda, "num_lamda", nr);
  // The extent is fixed, not derived from a maximum, and equals that of tmp_ALOW and tmp_AHIGH;
  // index 101 throws.
  renew(pv.ALOW, "angle_min_zone_exclue", 100);
  renew(pv.AHIGH, "angle_max_zone_exclue", 100);
  renew(pv.vecteur_k, "vecteur_k", 16, 64);
  renew(pv.write_indices_reflexion, "display_indices", 16);
  renew(pv.write_position_reflexion, "display_position", 16);
  renew(pv.user_programs, "user_prog_name", max_user_programs);
  renew(pv.web_site_name, "web_site_name", max_web_sites);
  renew(pv.web_site_address, "web_site_address", max_web_sites);
  renew(pv.web_site_comment, "web_site_comment", max_web_sites);
  renew(pv.user_file_extension, "User_file_extension", max_user_files);
  renew(pv.user_file_type, "User_file_type", max_user_files);
  // The reading buffers follow MaxPoints, so no reader can pass their end.
  allocate_tmp_arrays();
}

// Can also be called alone to get zeroed buffers; the pattern arrays are then left as they are.
void allocate_tmp_arrays() {
  renew(pv.tmp_ALOW, "tmp_angle_min_zone_exclue", 100);
  renew(pv.tmp_AHIGH, "tmp_angle_max_zone_exclue", 100);
  renew(pv.tmp_X, "tmp_x", pv.MaxPoints);
  renew(pv.tmp_Y, "tmp_y", pv.MaxPoints);
  renew(pv.tmp_sigY, "tmp_sigY", pv.MaxPoints);
}

// Kept apart from allocate_arrays, which does not touch these three. Their extents stay those of
// the last call here, even if the maxima change afterwards.
void allocate_sigma_arrays() {
  renew(pv.sigY, "sigY", pv.MaxPoints, pv.MaxCourbes);
  renew(pv.sigma, "sigma", pv.MaxCourbes);
  renew(pv.raw_sigma, "raw_sigma", pv.MaxCourbes);
}

// The name is trimmed on a copy, so "hkl  " is reported as "hkl".
void write_err(const std::string& name) {
  std::string trimmed = name;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  const std::string text = "! Problem to allocate memory for \"" + trimmed +
                           "\" array: Program will be stop!";
  pv.trash_box = plotvue_host::current().message_box(text, "Plotvue memory allocation: ");
  // Memory is released before the throw, so the arrays are already gone when program_stop reaches
  // its handler.
  deallocate_arrays();
  throw program_stop{};
}

// Works after a partial allocation, since deallocate returns at once for an array that is not
// allocated. Scalars such as counts and maxima keep their values.
void deallocate_arrays() {
  pv.data_file.deallocate();
  pv.plotvue_data_file.deallocate();
  pv.plotvue_raw_data_file.deallocate();
  pv.prof_fit_file.deallocate();
  pv.MIC_file.deallocate();
  pv.MIC_Format_Fichier.deallocate();
  pv.PN_format.deallocate();
  pv.nombre_de_points.deallocate();
  pv.X.deallocate();
  pv.Y.deallocate();
  pv.sigY.deallocate();
  pv.sigma.deallocate();
  pv.raw_sigma.deallocate();
  pv.fit_point.deallocate();
  pv.Xmin.deallocate();
  pv.Xmax.deallocate();
  pv.Ymin.deallocate();
  pv.Ymax.deallocate();
  pv.my_diffracto.deallocate();
  pv.Moniteur.deallocate();
  pv.step_size.deallocate();
  pv.longueur_d_onde.deallocate();
  pv.p1.deallocate();
  pv.p2.deallocate();
  pv.pattern.deallocate();
  pv.set_pattern.deallocate();
  pv.PRF_pattern.deallocate();
  pv.set_PRF_pattern.deallocate();
  pv.XRF_pattern.deallocate();
  pv.set_XRF_pattern.deallocate();
  pv.MIC_pattern.deallocate();
  pv.set_MIC_pattern.deallocate();
  pv.trace_pattern.deallocate();
  pv.trace_section.deallocate();
  pv.Codage_reflexion.deallocate();
  pv.I_vect_K.deallocate();
  pv.num_phase.deallocate();
  pv.hkl.deallocate();
  pv.num_lamda.deallocate();
  pv.ALOW.deallocate();
  pv.AHIGH.deallocate();
  pv.vecteur_k.deallocate();
  pv.user_programs.deallocate();
  pv.web_site_name.deallocate();
  pv.web_site_address.deallocate();
  pv.web_site_comment.deallocate();
  pv.user_file_extension.deallocate();
  pv.user_file_type.deallocate();
  // The peak arrays, like the IRESO and XRDML ones below, are not created by allocate_arrays and
  // may well be unallocated here.
  pv.position_pic.deallocate();
  pv.intensite_pic.deallocate();
  pv.background_pic.deallocate();
  pv.write_indices_reflexion.deallocate();
  pv.write_position_reflexion.deallocate();
  pv.X_IRESO_4.deallocate();
  pv.HG_IRESO_4.deallocate();
  pv.HL_IRESO_4.deallocate();
  pv.XRDML_line.deallocate();
  pv.XRDML_intensities_line.deallocate();
  pv.tmp_ALOW.deallocate();
  pv.tmp_AHIGH.deallocate();
  pv.tmp_X.deallocate();
  pv.tmp_Y.deallocate();
  pv.tmp_sigY.deallocate();
}

}  // namespace plotvue_params
