! Writes the indexing program's input file (.zuz04) with the records of the plotting
! program's writer, as an independent reference for its golden file.  The parameter
! record is that of the silicon test (cubic, 2-theta, the first-call defaults); the data
! lines (position, intensity, background) are read from the list file given first, the
! output goes to the file given second.  The time of writing is masked.  The ITO and
! McMaille files (third and fourth names) hold 25 picked points 10.0, 10.5, ... 22.0
! with the title "Picked points", the wavelength 1.5406 and the zero shift 0.02.  The
! TREOR file (fifth name) holds 12 picked points 10.0 ... 15.5 of quartz.xy with the
! dialog's defaults: CHOICE 3, wavelength 1.54056, title "Quartz".
!   gfortran -o index_ref tools/plotvue_index_inputs.f90
!   cd plotvue/tests/data/index && /tmp/index_ref si_cu_peaks.lst si_cu.zuz04 picked.ito picked_mcmy.dat quartz.inp
program plotvue_index_inputs
  implicit none
  character(len=256) :: list_file, out_file, ito_file, mcmy_file, treor_file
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
end program plotvue_index_inputs
