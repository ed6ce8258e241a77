! Writes the indexing program's input file (.zuz04) with the records of the plotting
! program's writer, as an independent reference for its golden file.  The parameter
! record is that of the silicon test (cubic, 2-theta, the first-call defaults); the data
! lines (position, intensity, background) are read from the list file given first, the
! output goes to the file given second.  The time of writing is masked.  The ITO and
! McMaille files (third and fourth names) hold 25 picked points 10.0, 10.5, ... 22.0
! with the title "Picked points", the wavelength 1.5406 and the zero shift 0.02.  The
! TREOR file (fifth name) holds 12 picked points 10.0 ... 15.5 of quartz.xy with the
! dialog's defaults: CHOICE 3, wavelength 1.54056, title "Quartz".  The supercell search
! files (sixth and seventh names) hold the positions of the list with the silicon cell,
! TOL and NSOL left at 0 (written 0.03 and 5), orthorhombic: the sixth a commensurate
! search (i_Cmax 2, NTRIALS 100, cubic, deltas 0.01 and 0.1), the seventh an
! incommensurate one (F-centred, 2 harmonics, K // c*, Ky = Kz, Kz = 0, ICOND with the
! bounds 0 0.5 / 0 0.5 / 0 1, divisions 10 10 20, R_admis 0.05).
!   gfortran -o index_ref tools/plotvue_index_inputs.f90
!   cd plotvue/tests/data/index && /tmp/index_ref si_cu_peaks.lst si_cu.zuz04 picked.ito picked_mcmy.dat \
!     quartz.inp si_cu_comm.SAT si_cu_incomm.SAT
program plotvue_index_inputs
  implicit none
  character(len=256) :: list_file, out_file, ito_file, mcmy_file, treor_file, sat_comm, sat_incomm
  character(len=64) :: title
  integer :: n, itype, jc, jt, jh, jo, jm, jtr, n_imp, zero_search, zero_refinement, isup, instrm
  real :: amax, bmax, cmax, volmin, volmax, bemin, bemax, wave, poimol, dens, delden, eps, fom
  real :: pos, inten, back
  integer :: ios, count, i
  real :: x, zero

  call get_command_argument(1, list_file)
  call get_command_argument(2, out_file)
  call get_command_argument(3, ito_file)
  call get_command_argument(4, mcmy_file)
  call get_command_argument(5, treor_file)
  call get_command_argument(6, sat_comm)
  call get_command_argument(7, sat_incomm)
  title = 'Silicon NIST 640 - Cu Ka'
  itype = 2; jc = 1; jt = 0; jh = 0; jo = 0; jm = 0; jtr = 0
  amax = 25.0; bmax = 25.0; cmax = 25.0; volmin = 0.0; volmax = 2500.0; bemin = 90.0; bemax = 125.0
  wave = 1.5406; poimol = 0.0; dens = 0.0; delden = 0.0
  eps = 0.03; fom = 10.0; n_imp = 0; zero_search = 0; zero_refinement = 1; isup = 1; instrm = 0

  ! N is the shown default: the lines available, at most 20.
  count = 0
  open(unit=1, file=trim(list_file), status='old', action='read')
  do
    read(1, *, iostat=ios) pos, inten, back
    if (ios /= 0) exit
    count = count + 1
  end do
  n = min(count, 20)
  rewind(1)

  open(unit=2, file=trim(out_file), status='replace', action='write')
  write(2, '(a)') '# Input file for WDIKHOT04 (created by Plotvue)'
  write(2, '(a)') '# created by Plotvue: DD-MM-YYYY  at hh:mm:ss'
  write(2, '(2a)') '! DATA FILE: ', 'si_cu.xy'
  write(2, '(a,i3)') '! INSTRM:', instrm
  write(2, '(a,a)') ' ', trim(title)
  write(2, '(8(1x,i3),22x,a)') n, itype, jc, jt, jh, jo, jm, jtr, '! N,ITYPE,JC,JT,JH,JO,JM,JTR '
  write(2, '(3(1x,f5.1),2(1x,f8.1),2(1x,f5.1),6x,a)') amax, bmax, cmax, volmin, volmax, bemin, bemax, &
      '! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX'
  write(2, '(1x,f8.5,3(1x,f8.3),18x,a)') wave, poimol, dens, delden, '! WAVE,POIMOL,DENS,DELDEN'
  write(2, '(2(1x,f8.3),4(1x,i3),20x,a)') eps, fom, n_imp, zero_search, zero_refinement, isup, &
      '! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, ISUP'
  do
    read(1, *, iostat=ios) pos, inten, back
    if (ios /= 0) exit
    write(2, '(3(2x,f12.5))') pos, inten, back
  end do
  close(1)
  close(2)

  zero = 0.02
  open(unit=3, file=trim(ito_file), status='replace', action='write')
  write(3, '(2a)') 'NAME= ', 'Picked points'
  write(3, '(i1,a,a,i1,3i2,2f5.2,f10.5,i2,2i1,5i2)') 0, '0', ' ', 4, 0, 0, 0, 3.0, 4.5, wave, 0, 0, 0, 3, 6, 6, 6, 0
  write(3, '(4f10.5)') zero, 4.0, 14.0, 0.0
  do i = 0, 24
    x = 10.0 + 0.5 * i
    write(3, '(f10.5)') x
  end do
  write(3, '(a)') '0.0 '
  write(3, '(a)') 'END'
  close(3)

  open(unit=4, file=trim(mcmy_file), status='replace', action='write')
  write(4, '(a)') 'Picked points'
  write(4, '(a)') '! Wavelength, zeropoint and NGRID (NGRID=3: black box mode)'
  write(4, '(f10.6,2x,f8.3,2x,a)') wave, zero, '3'
  write(4, '(a)') '! List of 2theta positions, intensity (min.=20)'
  do i = 0, 24
    x = 10.0 + 0.5 * i
    write(4, '(f10.5,2x,a)') x, ' 100.0'
  end do
  close(4)

  open(unit=5, file=trim(treor_file), status='replace', action='write')
  write(5, '(2a)') '! DATA FILE: ', 'quartz.xy'
  write(5, '(a,i3)') '! INSTRM:', 0
  write(5, '(2a)') ' ', 'Quartz'
  do i = 0, 11
    x = 10.0 + 0.5 * i
    write(5, '(2x,f12.5)') x
  end do
  write(5, '(a)') ' '
  write(5, '(2x,a,i1,a)') 'CHOICE=', 3, ','
  write(5, '(2x,a,f8.5,a)') 'WAVE=', 1.54056, ','
  write(5, '(2x,a,f6.2,a)') 'MONO=', 125.0, ','
  write(5, '(2x,a,f7.0,a)') 'VOL=', 1500.0, ','
  write(5, '(2x,a,f5.0,a)') 'CEM=', 20.0, ','
  write(5, '(2x,a,f5.0,a)') 'MERIT=', 10.0, ','
  write(5, '(2x,a)') 'END*'
  close(5)

  call write_sat(list_file, sat_comm, 0)
  call write_sat(list_file, sat_incomm, 1)

contains

  subroutine write_sat(positions_file, sat_file, kvt)
    character(len=*), intent(in) :: positions_file, sat_file
    integer, intent(in) :: kvt
    real :: p, q, r
    integer :: nobs, st
    nobs = 0
    open(unit=7, file=trim(positions_file), status='old', action='read')
    do
      read(7, *, iostat=st) p, q, r
      if (st /= 0) exit
      nobs = nobs + 1
    end do
    rewind(7)
    open(unit=8, file=trim(sat_file), status='replace', action='write')
    write(8, '(a)') 'Silicon NIST 640 - Cu Ka'
    write(8, '(a)') '! Nobser  TOL  Nsol  Idat(=1 2th,=2 1/d)  Ind(1=tri,2=mon,3=orth)   K_VT'
    write(8, '(1x,i4,1x,f7.3,1x,i3,7x,i1,22x,i1,21x,i1)') nobs, 0.03, 5, 1, 3, kvt
    write(8, '(a)') '!    a          b         c         alpha       beta      gamma   Wavelength'
    write(8, '(1x,f9.5,5(2x,f9.5),2x,f8.5)') 5.431, 5.431, 5.431, 90.0, 90.0, 90.0, 1.540598
    write(8, '(a)') '! 2*theta (deg.)'
    do
      read(7, *, iostat=st) p, q, r
      if (st /= 0) exit
      write(8, '(f9.5)') p
    end do
    close(7)
    if (kvt == 0) then
      write(8, '(a)') '!     IAmax   IBmax   ICmax'
      write(8, '(5x,i3,5x,i3,5x,i3)') 5, 5, 2
      write(8, '(a)') '!     NTRIALS  CSYSTEM'
      write(8, '(5x,i4,5x,i4)') 100, 7
      write(8, '(a)') '! delta_A  delta_B  delta_C  delta_ALFA  delta_BETA  delta_GAMMA'
      write(8, '(3(2x,f7.4),3(5x,f7.4))') 0.01, 0.01, 0.01, 0.1, 0.1, 0.1
    else
      write(8, '(a)') '!     Lattice_Type   Harmonics'
      write(8, '(10x,i2,10x,i2)') 3, 2
      write(8, '(a)') '!  axe,x=y,z=0,y=z,x=0,x=z,y=0, Conditions'
      ! iaxe, ixy, iz0, iyz, ix0, ixz, iy0, icond
      write(8, '(2x,8i2)') 3, 0, 1, 1, 0, 0, 0, 1
      write(8, '(a)') '! Kx_min  Kx_max      Ky_min  Ky_max      Kz_min  Kz_max'
      write(8, '(2f8.2,4x,2f8.2,4x,2f8.2)') 0.0, 0.5, 0.0, 0.5, 0.0, 1.0
      write(8, '(a)') '!    ndiv_a  ndiv_b  ndiv_c'
      write(8, '(3(4x,i4))') 10, 10, 20
      write(8, '(a)') '! R_admis (max. value)'
      write(8, '(2x,f6.3)') 0.05
    end if
    close(8)
  end subroutine write_sat

end program plotvue_index_inputs
